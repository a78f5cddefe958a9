#include "client/private_window_class.h"

#include <cstdio>

#include "client/orvowm32.h"

private_window_class::private_window_class(const char* prefix, const void* owner,
                                           WNDPROC procedure) {
    char name[96];
    std::snprintf(name, sizeof name, "%s_%p", prefix, owner);
    m_name = name;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = sizeof(void*);
    windowClass.lpszClassName = m_name.c_str();
    m_isRegistered = RegisterClassA(&windowClass) != 0;
}

private_window_class::~private_window_class() {
    if (m_isRegistered) UnregisterClassA(m_name.c_str(), nullptr);
}

HWND private_window_class::createWindow(void* owner) const {
    return CreateWindowExA(0, m_name.c_str(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           owner);
}

std::optional<LRESULT> answerWindowSetUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_COPYDATA) {
        // The sender is named by the low 16 bits only, as it is to every peer.
        linkReceive(window, reinterpret_cast<HWND>(wParam & 0xFFFF),
                    reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return 1;
    }
    return std::nullopt;
}
