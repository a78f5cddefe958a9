// driver_window_names.h: how a driver window is found on the desktop. The driver stand-ins
// (driver_window) name their windows so, and the locator libraries (drvLocator, rtrLocator) find
// them with FindWindowA by exactly these class names and titles.
#pragma once

#include <string>

// An infodriver's window: class "orvoInfodriverWindow", title "Infodriver <device>".
inline constexpr const char kInfodriverWindowClass[] = "orvoInfodriverWindow";
// A router driver's window: class "orvoRouterDriverWindow", title "MXD <device>".
inline constexpr const char kRouterDriverWindowClass[] = "orvoRouterDriverWindow";

inline std::string infodriverWindowTitle(int device) {
    return "Infodriver " + std::to_string(device);
}
inline std::string routerDriverWindowTitle(int device) { return "MXD " + std::to_string(device); }
