#include "platform/strings/device_ini.h"

#include <cstdio>

orvo_string deviceIniPath(const orvo_string& folder, long long device) {
    char name[32];
    std::snprintf(name, sizeof name, "dev_%03lld.ini", device);
    return folder + "\\" + name;
}
