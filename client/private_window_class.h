// private_window_class.h: the window class behind each client object's private message-only
// window. qdClient, qdInfodriver and qdRemoteDrive each register a class of their own, named after
// the object ("<prefix>_<object address>"), so that every object's window has its own procedure
// entry, and unregister it when the object goes, so that an object built again at the same address
// (a client on the stack, made for one request) registers it anew.
#pragma once

#include <optional>
#include <string>

#include "platform/win32/owned_window.h"

class private_window_class final {
public:
    // Registers "<prefix>_%p" of owner with procedure and room for one pointer of extra bytes; a
    // failed registration leaves createWindow answering null.
    private_window_class(const char* prefix, const void* owner, WNDPROC procedure);
    // Unregisters the class; its window must already be destroyed.
    ~private_window_class();
    private_window_class(const private_window_class&) = delete;
    private_window_class& operator=(const private_window_class&) = delete;

    // Creates the message-only window of this class, with owner as its creation parameter (the
    // procedure keeps it in its extra bytes on WM_CREATE); null, with the last error set, when it
    // cannot be made.
    HWND createWindow(void* owner) const;

private:
    std::string m_name;
    bool m_isRegistered = false;
};

// The messages every client window answers alike, before its owner sees any: the creation's
// WM_CREATE keeps the owner (keepWindowOwner; windowOwner finds it), and WM_COPYDATA goes to the
// link, which delivers what it carries to the window again (never as a message below WM_USER).
// Their answer; nothing for any other message.
std::optional<LRESULT> answerWindowSetUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
