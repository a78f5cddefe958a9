#include "facility/locators/drvLocator.h"

#include "facility/drivers/driver_window_names.h"

extern "C" __attribute__((visibility("default"))) HWND infoHwnd(int device) {
    return FindWindowA(kInfodriverWindowClass, infodriverWindowTitle(device).c_str());
}
