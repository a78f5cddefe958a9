#include "platform/win32/path_mapping.h"

#include <pwd.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "testing/scoped_env.h"

namespace {

struct mapping_case {
    const char* windowsPath;
    const char* expected;
};

constexpr mapping_case kMappingCases[] = {
    {"c:\\orvo_config.ini", "/drives/c/orvo_config.ini"},
    {"C:\\Orvo\\Config\\System\\DEV_007.ini", "/drives/c/Orvo/Config/System/DEV_007.ini"},
    {"d:/logs/today.log", "/drives/d/logs/today.log"},
    {"c:\\", "/drives/c/"},
    {"/srv/orvo\\sys\\config\\system\\dev_007.ini", "/srv/orvo/sys/config/system/dev_007.ini"},
    {"sys\\config\\system\\vek.ini", "sys/config/system/vek.ini"},
    {"vek.ini", "vek.ini"},
    {"", ""},
    // Not a drive prefix: no separator after the colon, or not a letter.
    {"c:relative", "c:relative"},
    {"1:\\x", "1:/x"},
};

TEST(PathMapping, MapsWindowsFormPaths) {
    for (const char* drives : {"/drives", "/drives/"}) {
        scoped_env root("ORVO_DRIVES", drives);
        for (const auto& c : kMappingCases) {
            SCOPED_TRACE(std::string(drives) + " " + c.windowsPath);
            EXPECT_EQ(mapWindowsPath(c.windowsPath), c.expected);
        }
    }
}

TEST(PathMapping, DrivesDefaultBelowTheDataHome) {
    scoped_env noDrives("ORVO_DRIVES", "");
    {
        scoped_env dataHome("XDG_DATA_HOME", "/data");
        EXPECT_EQ(mapWindowsPath("c:\\x.ini"), "/data/orvo/drives/c/x.ini");
    }
    scoped_env home("HOME", "/home/op");
    for (const char* dataHome : {static_cast<const char*>(nullptr), ""}) {
        scoped_env noDataHome("XDG_DATA_HOME", dataHome);
        EXPECT_EQ(mapWindowsPath("c:\\x.ini"), "/home/op/.local/share/orvo/drives/c/x.ini");
    }
}

TEST(PathMapping, WithoutHomeTheAccountsHomeIsUsed) {
    const passwd* account = getpwuid(geteuid());
    if (account == nullptr) GTEST_SKIP() << "no passwd entry for this user";
    const std::string accountHome = account->pw_dir;
    scoped_env noDrives("ORVO_DRIVES", nullptr);
    scoped_env noDataHome("XDG_DATA_HOME", nullptr);
    scoped_env noHome("HOME", nullptr);
    EXPECT_EQ(mapWindowsPath("c:\\x.ini"), accountHome + "/.local/share/orvo/drives/c/x.ini");
}

TEST(PathMapping, WindowsDirectoryComesFromWindir) {
    {
        scoped_env windir("WINDIR", "/srv/windows");
        EXPECT_EQ(windowsDirectory(), "/srv/windows");
    }
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        scoped_env windir("WINDIR", unset);
        EXPECT_EQ(windowsDirectory(), "c:\\windows");
    }
}

}  // namespace
