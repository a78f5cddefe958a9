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

#include "platform/win32/window_messages.h"

inline constexpr size_t kLinkBlockSize = 512;
inline constexpr size_t kLinkNumberSize = 16;
inline constexpr int kLinkText = 1;  // kind: the payload is a text block; any other kind a number
