// driver_messages.h: the window messages between a panel component and a driver window (an
// infodriver or a router driver), with their fixed numbers. The client classes (qdInfodriver,
// qdRemoteDrive) and the driver stand-ins both use these names, so the two sides cannot drift
// apart. The driver also answers the comms server's limit queries and sends VEKM_SERVER_GONE
// (protocol/vek_messages.h).
#pragma once

#include "platform/win32/window_messages.h"

// Infodriver: attachment. wParam is the low 16 bits of the client window, lParam the device; the
// driver of that device answers by sending DRVM_DRIVER_IS during the call.
inline constexpr UINT DRVM_ATTACH = 0x0AA4;     // attach in mode 1 (to the driver or broadcast)
inline constexpr UINT DRVM_ATTACH_IF = 0xC002;  // attach in mode 2
inline constexpr UINT DRVM_DRIVER_IS = 0x0AA9;  // driver to client; wParam driver window
inline constexpr UINT DRVM_DETACH = 0x0AA5;     // wParam 0, lParam device

// 1 receive only; 2 or 3 transmit and receive; anything else none. Also asked by a controller.
inline constexpr UINT DRVM_GET_REDUNDANCY = 0x0AAC;
inline constexpr LRESULT kRedundancyRxOnly = 1;
inline constexpr LRESULT kRedundancyTxRx = 2;

// Slots, over the link: wParam the index, the block a 300-byte buffer.
inline constexpr UINT DRVM_WRITE_SLOT = 0x0AA6;    // wParam index, | 0x8000 when flagged
inline constexpr UINT DRVM_READ_SLOT = 0x0AA7;     // the driver answers the text in the reply block
inline constexpr UINT DRVM_SLOT_CHANGED = 0x0AA8;  // driver to client; wParam index, text
inline constexpr WPARAM kSlotWriteFlag = 0x8000;
inline constexpr size_t kSlotBlockBytes = 300;

// Driver to client: the driver was switched over, and questions the client answers.
inline constexpr UINT DRVM_ASK_A = 0x0883;      // answered 0
inline constexpr UINT DRVM_GO_TXRX = 0x0884;    // now transmit and receive; answered 1
inline constexpr UINT DRVM_ASK_B = 0x0885;      // answered 1
inline constexpr UINT DRVM_GO_RXONLY = 0x088E;  // now receive only; answered 0

// External control: attachment, as for DRVM_ATTACH (wParam low 16 bits of the controller's
// window, lParam the device).
inline constexpr UINT XCM_ATTACH = 0xC00C;     // attach in mode 1 (to the driver or broadcast)
inline constexpr UINT XCM_ATTACH_IF = 0xC070;  // attach in mode 2
inline constexpr UINT XCM_DRIVER_IS = 0x07FA;  // driver to controller; wParam driver window
inline constexpr UINT XCM_DETACH = 0xC00D;     // wParam 0, lParam device

// Controller to driver, over the link.
inline constexpr UINT XCM_SEND_TEXT = 0x0AD9;  // wParam 0; a command text (length + 1)
inline constexpr UINT XCM_READ_SLOT = 0x0ADA;  // wParam index; a 512-byte answer block
inline constexpr size_t kControlReadBytes = 512;

// Driver to controller.
inline constexpr UINT XCM_INFO_REVERTIVE = 0x0AA2;     // wParam device; text "index,text"
inline constexpr UINT XCM_ROUTE_REVERTIVE_A = 0x0AB6;  // lParam destination | source << 16
inline constexpr UINT XCM_ROUTE_REVERTIVE_B = 0x0AC7;  // as above
inline constexpr UINT XCM_COMMAND = 0x0AD8;  // text: a command from another station, held back
