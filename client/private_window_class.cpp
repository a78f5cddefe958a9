#include "client/private_window_class.h"

#include <cstdio>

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
