#include "platform/strings/device_ini.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

struct device_ini_case {
    const char* folder;
    long long device;
    const char* expected;
};

constexpr device_ini_case kDeviceIniCases[] = {
    {"/srv/orvo\\live\\config\\system", 7, "/srv/orvo\\live\\config\\system\\dev_007.ini"},
    {"c:\\cfg", 0, "c:\\cfg\\dev_000.ini"},
    {"c:\\cfg", 1234, "c:\\cfg\\dev_1234.ini"},
    {"c:\\cfg", -7, "c:\\cfg\\dev_-07.ini"},               // as "%03d" writes it
    {"c:\\cfg", UINT_MAX, "c:\\cfg\\dev_4294967295.ini"},  // an unsigned device keeps its digits
    {"c:\\100%1", 12, "c:\\100%1\\dev_012.ini"},
    {"", 12, "\\dev_012.ini"},
};

TEST(DeviceIni, PathIsTheFolderAndThreeDigits) {
    for (const auto& c : kDeviceIniCases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(deviceIniPath(c.folder, c.device).str(), c.expected);
    }
}

}  // namespace
