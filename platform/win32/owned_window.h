// owned_window.h: the set-up of a window whose messages an object of ours answers (the comms
// server, the drivers, the link service, the clients and the test fakes): a class with room for
// one pointer, the object passed as the creation parameter, and the procedure finding its object
// in the window's extra bytes. Window thread only, like the rest of window_messages.h.
#pragma once

#include "platform/win32/window_messages.h"

// Registers className with procedure and one pointer of extra bytes; RegisterClassA's answer (0,
// with the last error set, when the name is taken).
ATOM registerOwnedWindowClass(const char* className, WNDPROC procedure);

// Creates a window of such a class (top-level for a null parent, message-only for HWND_MESSAGE)
// with owner as its creation parameter; null, with the last error set, when it cannot be made.
HWND createOwnedWindow(const char* className, const char* title, HWND parent, void* owner);

// For the procedure, before anything else: on the creation's own WM_CREATE keeps its creation
// parameter as the owner and answers true (the procedure then answers 0). A WM_CREATE sent later
// carries no record and is left to the owner, false.
bool keepWindowOwner(HWND window, UINT message, LPARAM lParam);

// The owner kept in the window's extra bytes; null before its WM_CREATE and after
// forgetWindowOwner.
template <typename T>
T* windowOwner(HWND window) {
    return reinterpret_cast<T*>(GetWindowLongPtrA(window, 0));
}

// Forgets the owner, so that the messages still to come (WM_DESTROY) find none.
void forgetWindowOwner(HWND window);

// The procedure of a window whose owner answers every message with its member handle, called on
// the window thread and free to send and create windows meanwhile. Before the creation's
// WM_CREATE, and after forgetWindowOwner, a message gets DefWindowProcA's answer.
template <typename T, LRESULT (T::*handle)(UINT, WPARAM, LPARAM)>
LRESULT ownedWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (keepWindowOwner(window, message, lParam)) return 0;
    T* owner = windowOwner<T>(window);
    if (owner == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return (owner->*handle)(message, wParam, lParam);
}
