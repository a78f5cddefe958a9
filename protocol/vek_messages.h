// vek_messages.h: the window messages between a client and the comms server, with their fixed
// numbers. The clients (qdClient) and the comms-server stand-in both use these names, so the two
// sides cannot drift apart.
#pragma once

#include "platform/win32/window_messages.h"

// Discovery and attachment.
inline constexpr UINT VEKM_FIND_SERVER = 0x07EF;      // broadcast; wParam client window
inline constexpr UINT VEKM_FIND_SERVER_ALT = 0xC001;  // broadcast, second form
inline constexpr UINT VEKM_SERVER_IS = 0x07F0;        // server to client; wParam server window
inline constexpr UINT VEKM_PING = 0xC190;          // wParam 0x5555; a live server answers ...AAAA
inline constexpr UINT VEKM_CLIENT_STATE = 0x07F2;  // lParam 4 attach in mode 1, 2 detach
inline constexpr UINT VEKM_ATTACH_IF = 0x0806;     // lParam 4 attach in mode 2
inline constexpr UINT VEKM_REGISTER = 0xC046;
inline constexpr UINT VEKM_UNREGISTER = 0xC047;

inline constexpr WPARAM kPingWord = 0x5555;
inline constexpr LRESULT kPingAnswer = 0xAAAA;  // only the low 16 bits of the answer count
inline constexpr LPARAM kClientStateAttach = 4;
inline constexpr LPARAM kClientStateDetach = 2;

// Limit queries: wParam 0, lParam 0; an answer of 0 means the server gives no value.
inline constexpr UINT VEKM_GET_MAX_DB_INDEX = 0xC053;
inline constexpr UINT VEKM_GET_DB_COUNT = 0xC05B;
inline constexpr UINT VEKM_GET_MAX_DEVICES = 0xC05D;
inline constexpr UINT VEKM_GET_MAX_SLOTS = 0xC051;
inline constexpr UINT VEKM_GET_MAX_SOURCES = 0xC052;
inline constexpr UINT VEKM_GET_MAX_STRING = 0xC05E;

// Server to client.
inline constexpr UINT VEKM_REVERTIVE_TEXT_1 = 0x084B;  // lParam: a text; the four are alike
inline constexpr UINT VEKM_REVERTIVE_TEXT_2 = 0x08B0;
inline constexpr UINT VEKM_REVERTIVE_TEXT_3 = 0x08BA;
inline constexpr UINT VEKM_REVERTIVE_TEXT_4 = 0x08C4;
inline constexpr UINT VEKM_DATABASE_CHANGE = 0x087E;       // wParam device; lParam index | db << 16
inline constexpr UINT VEKM_DATABASE_CHANGE_WIDE = 0xC2BE;  // lParam: uint32 device, index, db
inline constexpr UINT VEKM_SERVER_GONE = 0x087F;
inline constexpr UINT VEKM_NETWORK_EVENT = 0xC012;  // lParam: a text
inline constexpr UINT VEKM_NOTIFY = 0xC048;
inline constexpr UINT VEKM_NOTIFY_TEXT = 0xC057;  // lParam: a text
inline constexpr UINT VEKM_IF_DATA = 0x081A;      // delivered by orvoif32, handed to its ordinal 1

// The client's own.
inline constexpr UINT VEKM_DRAIN_QUEUE = 0x091E;  // posted to itself
inline constexpr UINT VEKM_REPLY = 0x0BA8;        // the link's reply code

// Requests.
inline constexpr UINT VEKM_INFO_WRITE = 0x0860;      // wParam device & 0xFFFF, 0x8000 for the flag
inline constexpr UINT VEKM_NETWORK_STRING = 0x0849;  // wParam device
inline constexpr UINT VEKM_REGISTER_RANGE = 0x08E2;  // 6-byte record; wParam client window
inline constexpr UINT VEKM_REGISTER_RANGE_WIDE = 0xC2BF;  // 16-byte record; wParam client window
inline constexpr UINT VEKM_UNREGISTER_ALL = 0x08E3;       // plain; wParam client window
inline constexpr UINT VEKM_POLL_DEVICE = 0x07F6;          // plain; wParam device

inline constexpr WPARAM kInfoWriteFlag = 0x8000;
inline constexpr uint16_t kRangeUnflagged = 0x8000;  // set in the 6-byte record's device word
