// rtrLocator.h: the locator library the clients load as "rtrLocator.dll" to find a router
// driver's window without a broadcast. Built as rtrLocator.so; a program finds it beside itself
// or on ORVO_LIBRARY_PATH.
#pragma once

#include "platform/win32/window_messages.h"

// The window of the router driver ("MXD") of device: the top-level window of class
// "orvoRouterDriverWindow" titled "MXD <device>", or null when there is none. Window thread only.
extern "C" HWND mxdHwnd(int device);
