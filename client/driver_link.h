// driver_link.h: what the two driver clients (qdInfodriver, qdRemoteDrive) share: finding a
// driver's window through a locator library, sending a request to it in a link mode, reading an
// answer back, and reading a text a driver sent. Window thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "client/qdClient.h"  // for LinkMode
#include "platform/win32/window_messages.h"

// Calls entry (a function of int device returning a window) of the locator library, which is
// loaded for the call only, and gives its answer (null when it finds none); nothing when the
// library or its entry is missing, so the caller can tell that no locator was asked.
std::optional<HWND> locateDriver(const char* library, const char* entry, int device);

// The handle's numeric value in lower-case hex, without a prefix.
std::string handleHex(HWND window);

// Sends length bytes of payload to driver: mode 1 over the link, mode 2 through orvoif32's
// ordinal 2 (over the link when orvoif32 is missing); mode 0 sends nothing. Returns the reply
// value, 0 when none came. The caller keeps length within one link block.
int sendToDriver(LinkMode mode, HWND ownWindow, HWND driver, UINT message, WPARAM wParam,
                 const void* payload, size_t length);

// Asks driver for an answer written into a zeroed block of size bytes (at most one link block)
// and returns the text it holds, ending at its first zero byte or after size bytes. Empty when
// the driver did not answer (never an earlier exchange's answer) or mode is 0.
std::string readFromDriver(LinkMode mode, HWND ownWindow, HWND driver, UINT message, WPARAM wParam,
                           size_t size);

// The text a message's lParam carries: up to its first zero byte, and within the block when the
// link delivered it. Nothing when there is no text: a null lParam, or a number the link
// delivered in place of a text.
std::optional<std::string> receivedText(LPARAM lParam);

// The redundancy state a DRVM_GET_REDUNDANCY answer gives: 1 receive only; 2 (for 2 or 3)
// transmit and receive; 0 for any other answer.
int redundancyFromAnswer(LRESULT answer);

// True when lParam is a block the link delivered, not a number or a plain message's value.
bool isDeliveredBlock(LPARAM lParam);
