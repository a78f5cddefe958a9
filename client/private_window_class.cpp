#include "client/private_window_class.h"

#include <cstdio>

#include "protocol/orvowm32.h"

private_window_class::private_window_class(const char* prefix, const void* owner,
                                           WNDPROC procedure) {
    char name[96];
    std::snprintf(name, sizeof name, "%s_%p", prefix, owner);
    m_name = name;
    m_isRegistered = registerOwnedWindowClass(m_name.c_str(), procedure) != 0;
}

private_window_class::~private_window_class() {
    if (m_isRegistered) UnregisterClassA(m_name.c_str(), nullptr);
}

HWND private_window_class::createWindow(void* owner) const {
    return createOwnedWindow(m_name.c_str(), "", HWND_MESSAGE, owner);
}

std::optional<LRESULT> answerWindowSetUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (keepWindowOwner(window, message, lParam)) return 0;
    if (message == WM_COPYDATA) return linkReceiveCopyData(window, wParam, lParam);
    return std::nullopt;
}
