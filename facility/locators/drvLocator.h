// drvLocator.h: the locator library the clients load as "drvLocator.dll" to find an infodriver's
// window without a broadcast. Built as drvLocator.so; a program finds it beside itself or on
// ORVO_LIBRARY_PATH.
#pragma once

#include "platform/win32/window_messages.h"

// The window of the infodriver of device: the top-level window of class "orvoInfodriverWindow"
// titled "Infodriver <device>", or null when there is none. Window thread only.
extern "C" HWND infoHwnd(int device);
