// orvoif32.h: our stand-in for the maker's interface library, which clients in link mode 2 import
// by ordinal. Built as orvoif32.so; a program finds it beside itself or on ORVO_LIBRARY_PATH.
// The entry types are in protocol/orvoif32_entries.h. Window thread only.
#pragma once

#include "platform/win32/window_messages.h"
#include "protocol/orvoif32_entries.h"

// Ordinal 1: a notice of the interface library for the client window hwnd. wParam is the notice's
// code and lParam its value; the notice reaches the client as a server notice would
// (SendMessage of VEKM_NOTIFY with wParam and lParam, which the client hands to serverNotify),
// and that answer is returned.
extern "C" LRESULT orvo_ordinal_1(HWND window, WPARAM wParam, LPARAM lParam);

// Ordinal 2: sends a request to serverWindow over the window-message link, exactly as link mode 1
// does (the same dwData and block), from a message-only window of the library's own that it
// creates once per process and that receives the reply. kind 1: length bytes of payload (a text
// with its zero, or a record; refused with a debug line beyond 512); any other kind: payload's
// pointer value is the number. Returns the reply value, 0 when none came.
extern "C" int orvo_ordinal_2(HWND serverWindow, UINT message, WPARAM wParam, const void* payload,
                              int kind, int length);
