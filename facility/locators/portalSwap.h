// portalSwap.h: the locator library the clients load as "portalSwap.dll" to find the comms
// server's window without a broadcast. Built as portalSwap.so; a program finds it beside itself
// or on ORVO_LIBRARY_PATH.
#pragma once

#include "platform/win32/window_messages.h"

// The comms server's window: the top-level window of class "vekServerWindow", or null when there
// is none. The client still checks it with VEKM_PING. Window thread only.
extern "C" HWND vekHwnd();
