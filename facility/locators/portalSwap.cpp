#include "facility/locators/portalSwap.h"

extern "C" __attribute__((visibility("default"))) HWND vekHwnd() {
    return FindWindowA("vekServerWindow", nullptr);
}
