// orvoif32_entries.h: the two entry points of the interface library orvoif32, which the clients
// import by ordinal (GetProcAddress with MAKEINTRESOURCEA(1) and (2)) and facility/locators
// exports. Both sides use these types, so a call cannot disagree with the export it reaches.
#pragma once

#include "platform/win32/window_messages.h"

// Ordinal 1 (hwnd, wParam, lParam): what a client window answers to VEKM_IF_DATA.
using orvoif32_data_entry = LRESULT (*)(HWND window, WPARAM wParam, LPARAM lParam);

// Ordinal 2 (serverWindow, message, wParam, payload, kind, length): sends a request in link
// mode 2 and returns the reply value. kind 1: length bytes of payload (a text with its zero, or a
// record); any other kind: payload's pointer value is a number.
using orvoif32_send_entry = int (*)(HWND serverWindow, UINT message, WPARAM wParam,
                                    const void* payload, int kind, int length);
