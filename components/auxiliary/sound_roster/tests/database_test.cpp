#include "components/auxiliary/sound_roster/database.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "components/auxiliary/sound_roster/databaseMgr.h"
#include "platform/win32/debug_output.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"
#include "testing/test_system_folder.h"

namespace {

using namespace std::string_literals;
using texts = std::vector<std::string>;
using entries = std::vector<std::pair<unsigned, std::string>>;

// Database files of device 12 in the system folder of a test folder of its own.
class Database : public ::testing::Test {
protected:
    Database() {}

    void write(const std::string& file, const std::string& contents) {
        folder.write(file, contents);
    }
    std::string read(const std::string& file) const { return folder.read(file); }
    // The system folder in the Windows form the cache builds its paths in.
    std::string configDirectory() const { return folder.root().string() + "\\sys\\config\\system"; }
    database open(unsigned number) const { return database(12, number, configDirectory()); }

    static void expectEntries(const database& names, const entries& expected) {
        EXPECT_EQ(names.count(), expected.size());
        for (const auto& [index, name] : expected) {
            SCOPED_TRACE(index);
            EXPECT_EQ(names.getName(index).str(), name);
        }
    }

    test_system_folder folder;
};

struct parse_case {
    const char* what;
    std::string contents;
    entries expected;
};

TEST_F(Database, ReadsTheEntriesOfItsOwnSection) {
    const std::string longA(254, 'a');  // with "0001=", exactly as long as a line may be
    const std::string longB(254, 'b');
    const parse_case cases[] = {
        {"blanks and quotes",
         "[Database_1]\n  0003 \t=  \"  MIC 3 \" \t\n0004=\tplain name\t\n0005=\"half\n"
         "0006=\"\"\n0007=\"\"x\"\"\n0008=A=B\n0009=\n",
         {{3, "  MIC 3 "},
          {4, "plain name"},
          {5, "\"half"},
          {6, ""},
          {7, "\"x\""},
          {8, "A=B"},
          {9, ""}}},
        {"sections before and after",
         "0001=before any header\n[Database_0]\n0001=database 0\n[Database_1]\n0001=wanted\n"
         "[Database_12]\n0002=database 12\n[Database_1]\n0003=wanted again\n",
         {{1, "wanted"}, {3, "wanted again"}}},
        {"duplicate indexes", "[Database_1]\n0001=first\n1=second\n 01 =third\n", {{1, "first"}}},
        {"keys without numbers",
         "[Database_1]\nabc=x\n=y\n0=z\n0000=z\n-2=w\n+3=v\n0x5=u\n99999999999=t\n7abc=seven\n"
         "no equals sign\n",
         {{7, "seven"}}},
        {"line ends",
         "[Database_1]\r\n0001=crlf\r\n0002=cut\rafter\n0003=no final line end",
         {{1, "crlf"}, {2, "cut"}, {3, "no final line end"}}},
        {"header shapes",
         "[Database_1]\n0001=one\n[Database_]\n0002=one\n[Database_1\n0003=one\n[database_2]\n"
         "0004=one\n[Other]\n0005=one\n[Database_x]\n0006=none\n[Database_01]\n0007=one\n"
         "[Database_2]\n0008=two\n[Database_1 spare]\n0009=one\n",
         {{1, "one"}, {2, "one"}, {3, "one"}, {4, "one"}, {5, "one"}, {7, "one"}, {9, "one"}}},
        // The rest of an over-long line is neither an entry nor a header.
        {"long lines",
         "[Database_1]\n0001=" + longA + "\n0002=" + longB + "0009=tail\n0003=" + longB +
             "[Database_2]\n0004=after\n",
         {{1, longA}, {2, longB}, {3, longB}, {4, "after"}}},
        {"binary bytes",
         "[Database_1]\n0001=A\x01\xff"
         "B\n\0\0\0=junk\n0002=C\0D\n\xfe\xff=x\n\x80[Database_2]\n0003=E"s,
         {{1,
           "A\x01\xff"
           "B"},
          {2, "C"},
          {3, "E"}}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("dev_012.db0001", c.contents);
        expectEntries(open(1), c.expected);
    }
}

TEST_F(Database, SectionZeroIsADatabaseLikeAnyOther) {
    write("dev_012.db0000", "[Database_1]\n0001=one\n[Database_0]\n0001=zero\n");
    expectEntries(open(0), {{1, "zero"}});
}

TEST_F(Database, MissingNamesDependOnTheDatabase) {
    write("dev_012.db0000", "[Database_0]\n0001=zero\n");
    write("dev_012.db0001", "[Database_1]\n0001=one\n");
    write("dev_012.db0002", "[Database_2]\n0001=two\n");
    const std::pair<unsigned, const char*> cases[] = {{0, "---"}, {1, "---"}, {2, "!!!"}};
    for (const auto& [number, missing] : cases) {
        SCOPED_TRACE(number);
        const database names = open(number);
        EXPECT_EQ(names.getName(0), missing);
        EXPECT_EQ(names.getName(2), missing);
        EXPECT_EQ(names.getName(65536), missing);
    }
}

TEST_F(Database, AnOrderedReaderGivesWhatGetNameGives) {
    write("dev_012.db0001", "[Database_1]\n0009=NINE\n0002=TWO\n0003=THREE\n0010=TEN\n");
    write("dev_012.db0002", "[Database_2]\n0001=L\n0004=R\n");
    const std::vector<unsigned> walks[] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
        {3, 9, 10},      // starts past entries and skips some
        {1, 10, 65536},  // steps over several entries at once, ends past the last
        {11, 12},        // after every entry
    };
    for (const unsigned number : {1u, 2u}) {
        database names = open(number);
        names.updateName(5, "ADDED");
        for (const auto& walk : walks) {
            SCOPED_TRACE(testing::Message() << "database " << number << " from " << walk.front());
            database::ordered_reader reader(names);
            for (const unsigned index : walk) {
                SCOPED_TRACE(index);
                EXPECT_EQ(&reader.getName(index), &names.getName(index));
            }
        }
    }
}

TEST_F(Database, TheDeviceIniGivesSizeAndFile) {
    write("dev_012.ini", "[Database]\nDatabaseSize_1=64\nDatabaseFile_1=ports.txt\n");
    write("ports.txt", "[Database_1]\n0005=from the named file\n");
    debug_capture capture;
    const database names = open(1);
    EXPECT_EQ(names.size(), 64u);
    EXPECT_EQ(names.path().str(), configDirectory() + "\\ports.txt");
    expectEntries(names, {{5, "from the named file"}});
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(Database, MissingFilesLeaveItEmptyWithOneDebugLine) {
    struct missing_case {
        const char* what;
        unsigned device;
        const char* ini;  // null: no ini file
        bool dataFileIsAFolder;
        const char* path;  // in the system folder; empty for none
        const char* lineStart;
        const char* lineFile;  // in the system folder
        const char* lineEnd;
    };
    const missing_case cases[] = {
        {"no ini and no data file", 21, nullptr, false, "dev_021.db0001",
         "database::load - can't open file: ", "dev_021.db0001", "\n"},
        {"an unreadable data file", 22, "[Database]\nDatabaseSize_1=8\n", true, "dev_022.db0001",
         "database::load - can't open file: ", "dev_022.db0001", "\n"},
        {"an empty file setting", 23, "[Database]\nDatabaseFile_1=\n", false, "",
         "database::load - Can't find DatabaseFile_1 setting in file: ", "dev_023.ini",
         ". Does this file exist?\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string device = std::to_string(c.device);
        if (c.ini != nullptr) write("dev_0" + device + ".ini", c.ini);
        if (c.dataFileIsAFolder) write("dev_0" + device + ".db0001/x", "");
        debug_capture capture;
        const database names(c.device, 1, configDirectory());
        EXPECT_EQ(names.count(), 0u);
        EXPECT_EQ(names.getName(1), "---");
        EXPECT_EQ(names.path().str(), *c.path ? configDirectory() + "\\" + c.path : "");
        EXPECT_EQ(capture.lines(),
                  texts{c.lineStart + configDirectory() + "\\" + c.lineFile + c.lineEnd});
    }
}

TEST_F(Database, LooksNamesUpAndUpdatesThemInMemory) {
    write("dev_012.db0001", "[Database_1]\n0003=CAM\n0007=MIC\n0002=CAM\n");
    database names = open(1);
    EXPECT_EQ(names.getIndex("CAM"), 2u);  // the lowest index, whatever the file order
    EXPECT_EQ(names.getIndex("MIC"), 7u);
    EXPECT_EQ(names.getIndex("cam"), 0u);
    EXPECT_EQ(names.getIndex("---"), 0u);  // a missing name is no entry

    names.updateName(7, "NEW MIC");
    names.updateName(9, "ADDED");
    names.updateName(0, "NEVER");
    expectEntries(names, {{2, "CAM"}, {3, "CAM"}, {7, "NEW MIC"}, {9, "ADDED"}});
    EXPECT_EQ(names.getName(0), "---");
    EXPECT_EQ(read("dev_012.db0001"), "[Database_1]\n0003=CAM\n0007=MIC\n0002=CAM\n");
}

TEST_F(Database, WritesANameBackSoThatItReadsTheSame) {
    struct write_case {
        const char* name;
        const char* line;
    };
    const write_case cases[] = {
        {"CAM 1", "0012=CAM 1"},
        {" leading blank", "0012=\" leading blank\""},
        {"trailing tab\t", "0012=\"trailing tab\t\""},
        {"\"in quotes\"", "0012=\"\"in quotes\"\""},
        {"", "0012="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("dev_012.db0001", "[Database_0]\n0012=other\n[Database_1]\n0001=first\n");
        database names = open(1);
        ASSERT_TRUE(names.writeName(12, c.name));
        EXPECT_EQ(names.getName(12), c.name);
        EXPECT_EQ(read("dev_012.db0001"),
                  "[Database_0]\n0012=other\n[Database_1]\n0001=first\n"s + c.line + "\n");
        expectEntries(open(1), {{1, "first"}, {12, c.name}});
    }
}

TEST_F(Database, WritingReplacesTheEntryAndCreatesAMissingFile) {
    write("dev_012.db0001", "[Database_1]\r\n0003=OLD\r\n0004=KEPT\r\n");
    database names = open(1);
    ASSERT_TRUE(names.writeName(3, "NEW"));
    EXPECT_EQ(read("dev_012.db0001"), "[Database_1]\r\n0003=NEW\r\n0004=KEPT\r\n");

    database fresh = open(2);
    ASSERT_TRUE(fresh.writeName(10000, "FIVE DIGITS"));
    EXPECT_EQ(read("dev_012.db0002"), "[Database_2]\n10000=FIVE DIGITS\n");
}

TEST_F(Database, RefusesToWriteWhatTheFileCannotHold) {
    const std::string contents = "[Database_1]\n0001=first\n";
    write("dev_012.db0001", contents);
    database names = open(1);
    const std::pair<unsigned, std::string> cases[] = {
        {0, "index zero"},
        {2, "two\nlines"},
        {2, "carriage\rreturn"},
        {2, std::string(255, 'x')},  // with "0002=" one character over the line limit
    };
    for (const auto& [index, name] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(names.writeName(index, name));
        EXPECT_EQ(names.getName(index), "---");
    }
    EXPECT_EQ(read("dev_012.db0001"), contents);
    EXPECT_TRUE(names.writeName(2, std::string(254, 'x')));

    write("dev_012.ini", "[Database]\nDatabaseFile_3=\n");
    EXPECT_FALSE(open(3).writeName(1, "no file to write to"));
}

TEST(DatabaseMgr, FindsTheConfigurationDirectory) {
    const test_folder folder;
    const std::string drives = folder.path().string();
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
        std::filesystem::remove(folder.path() / "c/orvo_config.ini");
        if (c.orvoConfig != nullptr) folder.write("c/orvo_config.ini", c.orvoConfig);
        EXPECT_EQ(databaseMgr().configDirectory().str(), c.expected);
    }
}

TEST_F(Database, TheManagerReadsEachDatabaseOnce) {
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
