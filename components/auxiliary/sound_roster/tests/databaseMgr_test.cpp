#include "components/auxiliary/sound_roster/databaseMgr.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/scoped_env.h"
#include "testing/test_folder.h"
#include "testing/test_system_folder.h"

namespace {

// Database files in the system folder of a test folder of its own.
class DatabaseMgr : public ::testing::Test {
protected:
    void write(const std::string& file, const std::string& contents) {
        folder.write(file, contents);
    }
    std::string read(const std::string& file) const { return folder.read(file); }
    // The system folder in the Windows form the cache builds its paths in.
    std::string configDirectory() const { return folder.root().string() + "\\sys\\config\\system"; }

    test_system_folder folder;
};

TEST_F(DatabaseMgr, FindsTheConfigurationDirectory) {
    const test_folder drivesFolder;
    const std::string drives = drivesFolder.path().string();
    const scoped_env drivesEnv("ORVO_DRIVES", drives);
    struct directory_case {
        const char* what;
        const char* root;
        const char* system;
        const char* windir;
        const char* orvoConfig;  // c:\orvo_config.ini, null for none
        std::string expected;
    };
    const directory_case cases[] = {
        {"system folder", "/srv/orvo", "live", nullptr, "[Config]\nConfigPath=d:\\cfg\n",
         "/srv/orvo\\live\\config\\system"},
        {"no system", "/srv/orvo", nullptr, nullptr, "[Config]\nConfigPath=d:\\cfg\n", "d:\\cfg"},
        {"empty root", "", "live", nullptr, "[Config]\nConfigPath=d:\\cfg\n", "d:\\cfg"},
        {"no ConfigPath", nullptr, nullptr, "/opt/win", "[Config]\nOther=1\n", "/opt/win"},
        {"empty ConfigPath", nullptr, nullptr, "/opt/win", "[Config]\nConfigPath=\n", "/opt/win"},
        {"nothing at all", nullptr, nullptr, nullptr, nullptr, "c:\\windows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const scoped_env root("QD_ROOT", c.root);
        const scoped_env system("QD_SYSTEM", c.system);
        const scoped_env windir("WINDIR", c.windir);
        std::filesystem::remove(drivesFolder.path() / "c/orvo_config.ini");
        if (c.orvoConfig != nullptr) drivesFolder.write("c/orvo_config.ini", c.orvoConfig);
        EXPECT_EQ(databaseMgr().configDirectory().str(), c.expected);
    }
}

TEST_F(DatabaseMgr, ReadsEachDatabaseOnce) {
    write("dev_012.db0000", "[Database_0]\n0001=zero\n");
    write("dev_012.db0001", "[Database_1]\n0001=one\n");
    write("dev_013.db0001", "[Database_1]\n0001=device 13\n");
    databaseMgr cache;
    EXPECT_EQ(cache.configDirectory().str(), configDirectory());
    EXPECT_EQ(cache.getName(12, 1, 1), "one");

    write("dev_012.db0001", "[Database_1]\n0001=changed on disk\n");
    EXPECT_EQ(cache.getName(12, 1, 1), "one");
    EXPECT_EQ(cache.getName(12, 0, 1), "zero");
    EXPECT_EQ(cache.getName(13, 1, 1), "device 13");
    EXPECT_EQ(&cache.getDatabase(12, 1), &cache.getDatabase(12, 1));

    cache.updateName(12, 1, 4, "IN MEMORY");
    EXPECT_EQ(cache.getIndex(12, 1, "IN MEMORY"), 4u);
    EXPECT_EQ(cache.getIndex(12, 0, "IN MEMORY"), 0u);
    ASSERT_TRUE(cache.writeName(12, 1, 5, "ON DISK"));
    EXPECT_EQ(cache.getName(12, 1, 5), "ON DISK");
    EXPECT_EQ(read("dev_012.db0001"), "[Database_1]\n0001=changed on disk\n0005=ON DISK\n");
}

}  // namespace
