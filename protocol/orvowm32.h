// orvowm32.h: the window-message link. It carries a message (number, a 16-bit word and either a
// 512-byte text block or a 32-bit number) to a window of another process inside WM_COPYDATA and
// brings the answer back during the same call. The clients send their requests with it, and the
// comms-server stand-in answers and sends its revertive texts with it.
//
// Wire form: WM_COPYDATA with wParam = the sender's window, dwData = message << 16 | word, and a
// block of 512 bytes (a text, zero-filled) or 16 bytes (the number as "%08lx" and its zero). The
// receiver answers with a link message whose number is VEKM_REPLY and whose word is the low 16
// bits of its handler's result. One exchange at a time, on the window thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/win32/window_messages.h"

inline constexpr size_t kLinkBlockSize = 512;
inline constexpr size_t kLinkNumberSize = 16;
inline constexpr int kLinkText = 1;  // kind: the payload is a text block; any other kind a number

// Sends a link message and returns the reply value (the low 16 bits of the target's answer), or
// 0 when the target sent no reply: no exchange ever reads the reply of an earlier one.
// kind kLinkText: payload is a zero-terminated text, sent as the 512-byte block; with replyLength
// > 0, min(replyLength, 512) bytes of the reply block are copied back into payload (an empty
// text when no reply came), so payload must hold that many. A text of 512 bytes or more does not
// fit: nothing is sent, one debug line is written and the result is 0. Any other kind: the low
// 32 bits of the pointer value of payload are the number sent (see linkNumber), and nothing is
// copied back. For message VEKM_REPLY the result is that of the WM_COPYDATA send itself.
int linkSend(HWND ownWindow, HWND targetWindow, UINT message, WPARAM wParam, char* payload,
             size_t replyLength, int kind);

// As the text form, for a payload of payloadLength bytes that may hold zero bytes (the range
// records): they travel intact at the front of the 512-byte block. reply (may be null when
// replyLength is 0) receives min(replyLength, 512) bytes of the reply block. A payload longer
// than 512 bytes is refused as a text that does not fit is.
int linkSend(HWND ownWindow, HWND targetWindow, UINT message, WPARAM wParam, const void* payload,
             size_t payloadLength, char* reply, size_t replyLength);

// The payload argument that carries number in linkSend's number kind.
inline char* linkNumber(uint32_t number) {
    return reinterpret_cast<char*>(static_cast<uintptr_t>(number));
}

// Handles an arriving WM_COPYDATA for ownWindow: a reply is stored for the linkSend waiting for
// it; any other link message is delivered to ownWindow at once (SendMessage with the message
// number, the word as wParam, and as lParam the number of a 16-byte block or a pointer to a copy
// of the block that is always zero-terminated, and at least 513 bytes long), and its answer
// goes back to senderWindow as a reply with the (possibly rewritten) first 512 bytes of the block.
// A null copyData or block reads as an empty block. A message number below WM_USER (the window
// system's own, whose lParam is a record of its own) is not delivered: one debug line, reply 0.
// Window thread only; re-entrant.
void linkReceive(HWND ownWindow, HWND senderWindow, const COPYDATASTRUCT* copyData);
// A link window's whole answer to WM_COPYDATA (wParam the sender, lParam the COPYDATASTRUCT):
// linkReceive with the sender named by the low 16 bits only, as it is to every peer; answers 1.
LRESULT linkReceiveCopyData(HWND ownWindow, WPARAM wParam, LPARAM lParam);

// What linkReceive is delivering now, for a handler to tell what its lParam is.
struct link_delivery {
    bool isNumber;     // lParam is the number of a 16-byte block, not a pointer
    size_t blockSize;  // for a block: the number of bytes that arrived
};
// The delivery whose lParam this is, when linkReceive is delivering it now; nothing for any other
// lParam (a message sent with SendMessage in this process, which the handler trusts as it is).
// Handlers that read a text or a fixed-size record from lParam ask it first.
std::optional<link_delivery> linkDelivery(LPARAM lParam);
// The number of bytes that arrived in the block linkReceive is delivering now, when block is the
// pointer it delivered; nothing for any other pointer.
std::optional<size_t> linkBlockSize(const void* block);
