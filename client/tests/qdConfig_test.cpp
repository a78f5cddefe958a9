#include "client/qdConfig.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

// Drive letters map into the test's own folder; every variable the lookup reads is set or unset
// by each test, so the machine's environment never leaks in.
class QdConfigTest : public ::testing::Test {
protected:
    void setEnvironment(const char* root, const char* system, const char* workstation,
                        const char* windir) {
        m_root.emplace("QD_ROOT", root);
        m_system.emplace("QD_SYSTEM", system);
        m_workstation.emplace("QD_WORKSTATION", workstation);
        m_windir.emplace("WINDIR", windir);
    }

    test_folder m_drives;
    scoped_env m_drivesEnv{"ORVO_DRIVES", m_drives.path().string()};
    std::optional<scoped_env> m_root, m_system, m_workstation, m_windir;
};

TEST_F(QdConfigTest, DirectoryComesFromEnvironmentMachineIniOrWindowsDirectory) {
    struct directory_case {
        const char* name;
        const char* root;
        const char* system;
        const char* machineIni;  // c:\orvo_config.ini, null for none
        const char* windir;
        const char* directory;
        bool machine;
    };
    const directory_case cases[] = {
        {"environment", "d:\\r", "s", nullptr, "w:\\win", "d:\\r\\s\\config", false},
        {"environment beats machine ini", "d:\\r", "s", "[Config]\nConfigPath=e:\\cfg\n", nullptr,
         "d:\\r\\s\\config", false},
        {"empty system: machine ini", "d:\\r", "", "[config]\r\nConfigPath=e:\\cfg\r\n", nullptr,
         "e:\\cfg", true},
        {"empty system: windir", "d:\\r", "", nullptr, "w:\\win", "w:\\win", false},
        {"empty ConfigPath falls through", nullptr, nullptr, "[Config]\nConfigPath=\n", "w:\\win",
         "w:\\win", false},
        {"nothing at all", nullptr, nullptr, nullptr, nullptr, "c:\\windows", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setEnvironment(c.root, c.system, nullptr, c.windir);
        std::filesystem::remove(m_drives.path() / "c/orvo_config.ini");
        if (c.machineIni != nullptr) m_drives.write("c/orvo_config.ini", c.machineIni);
        EXPECT_EQ(configDirectory(), c.directory);
        EXPECT_EQ(useMachineIni(), c.machine);
        EXPECT_EQ(configFilePath("vek.ini"), std::string(c.directory) + "\\vek.ini");
    }
}

TEST_F(QdConfigTest, WorkstationNumberTakesTheFirstNonZeroAnswer) {
    struct workstation_case {
        const char* name;
        const char* system;  // QD_ROOT is d:\r throughout
        const char* workstation;
        bool orvoSystem, vek, deskbase;  // which files give a number (3, 4 and 6)
        unsigned expected;
    };
    const workstation_case cases[] = {
        {"override", "s", "9", true, true, true, 9},
        {"override 0 reads no file", "s", "0", true, true, true, 0},
        {"empty override is 0", "s", "", true, true, true, 0},
        {"system file first", "s", nullptr, true, true, true, 3},
        {"then vek.ini", "s", nullptr, false, true, true, 4},
        {"then deskbase.ini", "s", nullptr, false, false, true, 6},
        {"none", "s", nullptr, false, false, false, 0},
        // Without environment mode the override and the system file are not read; the directory
        // is then WINDIR's, whose vek.ini says 14.
        {"no environment mode", "", "9", true, true, true, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setEnvironment("d:\\r", c.system, c.workstation, "w:\\win");
        std::filesystem::remove_all(m_drives.path() / "d");
        m_drives.write("w/win/vek.ini", "[Network]\nWorkstation=14\n");
        if (c.orvoSystem) {
            m_drives.write("d/r/s/config/config/system/orvo_system.ini",
                           "[Network]\nWorkstation=3\n");
        }
        // A file in the single config folder is not the one read.
        m_drives.write("d/r/s/config/system/orvo_system.ini", "[Network]\nWorkstation=8\n");
        if (c.vek) m_drives.write("d/r/s/config/vek.ini", "[Network]\nWorkstation=4\n");
        if (c.deskbase) m_drives.write("d/r/s/config/deskbase.ini", "[System]\nWorkstation=6\n");
        EXPECT_EQ(workstationNumber(), c.expected);
    }
}

TEST_F(QdConfigTest, SystemFilePathHasTheConfigFolderTwice) {
    setEnvironment("d:\\r", "s", nullptr, nullptr);
    EXPECT_EQ(configFilePath("config\\system\\orvo_system.ini"),
              "d:\\r\\s\\config\\config\\system\\orvo_system.ini");
}

TEST_F(QdConfigTest, ReadConfigIntWritesTheDefaultWhenTheResultEqualsIt) {
    setEnvironment("d:\\r", "s", nullptr, nullptr);
    m_drives.write("d/r/s/config/x.ini", "[S]\nSame=7 cams\nOther=3\n");
    EXPECT_EQ(readConfigInt("x.ini", "S", "Same", 7, true), 7);
    EXPECT_EQ(readConfigInt("x.ini", "S", "Other", 7, true), 3);
    EXPECT_EQ(readConfigInt("x.ini", "S", "New", 5, true), 5);
    EXPECT_EQ(readConfigInt("x.ini", "S", "Unwritten", 5, false), 5);
    EXPECT_EQ(m_drives.read("d/r/s/config/x.ini"), "[S]\nSame=7\nOther=3\nNew=5\n");
}

class QdConfigSection : public QdConfigTest {
protected:
    void SetUp() override {
        setEnvironment("d:\\r", "s", nullptr, nullptr);
        m_drives.write("d/r/s/config/demo.ini",
                       "[Other]\nKey=9\nOnlyOther=1\n"
                       "[demo]  ; note\nkey=2\nKey=1\na = 5\n;c=3\nnoequals\nCr=8\r\n"
                       "Dup=first\n[DemoX]\nX=1\n[DEMO]\nDup=second\nLate=4\n");
    }
};

TEST_F(QdConfigSection, KeysMatchWithoutCaseAndAsWritten) {
    qdConfig config("demo.ini", "Demo");
    EXPECT_EQ(config.path(), "d:\\r\\s\\config\\demo.ini");
    EXPECT_EQ(config.getInt("KEY", 0, false), 1);  // "Key" sorts before "key"
    EXPECT_EQ(config.getInt("a", -1, false), -1);
    EXPECT_EQ(config.getString("a ", "", false), " 5");
    EXPECT_EQ(config.getString(";C", "", false), "3");
    EXPECT_EQ(config.getInt("cr", 0, false), 8);
    EXPECT_EQ(config.getString("dup", "", false), "first");
    EXPECT_EQ(config.getInt("Late", 0, false), 4);  // the section's second occurrence counts
    EXPECT_EQ(config.getInt("OnlyOther", 0, false), 0);
    EXPECT_EQ(config.getInt("X", 0, false), 0);
    EXPECT_EQ(config.getString("noequals", "none", false), "none");
    EXPECT_EQ(config.getString("", "empty key", true), "empty key");
}

TEST_F(QdConfigSection, MissingKeyWritesItsDefaultIntoTheFileNotTheCache) {
    qdConfig config("demo.ini", "Demo");
    EXPECT_EQ(config.getInt("Count", 42, true), 42);
    EXPECT_EQ(config.getString("Name", "CAM 1", true), "CAM 1");
    EXPECT_EQ(config.getInt("Count", 0, false), 0);
    qdConfig reread("demo.ini", "Demo");
    EXPECT_EQ(reread.getInt("Count", 0, false), 42);
    EXPECT_EQ(reread.getString("Name", "", false), "CAM 1");
}

TEST_F(QdConfigSection, MissingFileGivesDefaults) {
    qdConfig config("absent.ini", "Demo");
    EXPECT_EQ(config.getInt("Key", 3, false), 3);
    EXPECT_EQ(config.getString("Key", "d", false), "d");
}

TEST_F(QdConfigSection, ListSectionsInFileOrderWithDuplicates) {
    std::vector<std::string> sections{"kept"};
    listSections("demo.ini", sections);
    EXPECT_EQ(sections, (std::vector<std::string>{"kept", "Other", "demo", "DemoX", "DEMO"}));
    m_drives.write("d/r/s/config/odd.ini", "[a]\r\n[b\n [c]\n[]\n[d]x]\n");
    sections.clear();
    listSections("odd.ini", sections);
    EXPECT_EQ(sections, (std::vector<std::string>{"a", "", "d"}));
    listSections("absent.ini", sections);
    EXPECT_EQ(sections.size(), 3u);
}

}  // namespace
