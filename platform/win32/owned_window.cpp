#include "platform/win32/owned_window.h"

ATOM registerOwnedWindowClass(const char* className, WNDPROC procedure) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = sizeof(void*);
    windowClass.lpszClassName = className;
    return RegisterClassA(&windowClass);
}

HWND createOwnedWindow(const char* className, const char* title, HWND parent, void* owner) {
    return CreateWindowExA(0, className, title, 0, 0, 0, 0, 0, parent, nullptr, nullptr, owner);
}

bool keepWindowOwner(HWND window, UINT message, LPARAM lParam) {
    if (message != WM_CREATE || GetWindowLongPtrA(window, 0) != 0) return false;
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return true;
}

void forgetWindowOwner(HWND window) { SetWindowLongPtrA(window, 0, 0); }
