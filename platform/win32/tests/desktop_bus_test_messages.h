// desktop_bus_test_messages.h: what the desktop bus tests ask of their peer process.
#pragma once

#include "platform/win32/window_messages.h"

inline constexpr UINT kPeerAdd = WM_USER + 1;       // answers wParam + lParam
inline constexpr UINT kPeerCallBack = WM_USER + 2;  // sends kPeerAnswer to wParam, answers it + 1
inline constexpr UINT kPeerAnswer = WM_USER + 3;
inline constexpr UINT kPeerFind = WM_USER + 4;  // sends kPeerFound (wParam: the peer) to wParam
inline constexpr UINT kPeerFound = WM_USER + 5;
inline constexpr UINT kPeerPostBack = WM_USER + 6;  // posts kPeerPosted (wParam: lParam) to wParam
inline constexpr UINT kPeerPosted = WM_USER + 7;
inline constexpr UINT kPeerDie = WM_USER + 8;   // exits during the send
inline constexpr UINT kPeerKill = WM_USER + 9;  // kills process wParam, never answers
inline constexpr UINT kPeerQuit = WM_USER + 10;
inline constexpr UINT kPeerSendBlock = WM_USER + 11;  // sends a block of lParam bytes to wParam
inline constexpr UINT kPeerHang = WM_USER + 12;       // never returns, reads nothing more
