#include "facility/locators/rtrLocator.h"

#include "facility/drivers/driver_window_names.h"

extern "C" __attribute__((visibility("default"))) HWND mxdHwnd(int device) {
    return FindWindowA(kRouterDriverWindowClass, routerDriverWindowTitle(device).c_str());
}
