#include "platform/namedb/database.h"

#include <sys/wait.h>  // for waitpid
#include <unistd.h>    // for fork, _exit

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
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
        // As the profile functions read it, which write the file.
        {"a lone CR ends a line",
         "[Database_1]\r0001=cr\r  0002 = \" two \" \r[Database_2]\r0003=other",
         {{1, "cr"}, {2, " two "}}},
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

// GetPrivateProfileInt reads the size as Windows does; a size that is negative to a caller keeping
// an int (as Windows callers keep it) is no size at all.
TEST_F(Database, SizeIsReadAsWindowsReadsItAndIsNeverNegative) {
    const std::pair<const char*, unsigned> cases[] = {
        {"DatabaseSize_1=4096", 4096},    {"DatabaseSize_1=-1", 0},
        {"DatabaseSize_1=+12", 12},       {"DatabaseSize_1=4294967297", 1},
        {"DatabaseSize_1=2147483648", 0}, {"DatabaseSize_1=2147483647", 2147483647},
        {"DatabaseSize_1=many", 0},       {"Other=1", 0},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        write("dev_012.ini", "[Database]\r\n"s + line + "\r\n");
        EXPECT_EQ(open(1).size(), expected);
    }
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

TEST_F(Database, EntriesAreFoundByIndexAndACopyKeepsItsOwn) {
    write("dev_012.ini", "[Database]\nDatabaseSize_1=8\n");
    write("dev_012.db0001", "[Database_1]\n0003=CAM\n0009=PAST THE SIZE\n");
    const std::pair<unsigned, const char*> cases[] = {
        {3, "CAM 3"}, {7, "MIC"},   {9, "PAST THE SIZE"}, {12, "FAR"},
        {5, nullptr}, {0, nullptr}, {8, nullptr},         {70000, nullptr},
    };
    const auto expectCases = [&cases](const database& names) {
        for (const auto& [index, name] : cases) {
            SCOPED_TRACE(index);
            const orvo_string* entry = names.entryOf(index);
            ASSERT_EQ(entry != nullptr, name != nullptr);
            EXPECT_EQ(names.hasName(index), name != nullptr);
            EXPECT_EQ(names.getName(index).str(), name != nullptr ? name : "---");
            if (entry != nullptr) {
                EXPECT_EQ(entry->str(), name);
            }
        }
    };
    std::optional<database> original(open(1));
    original->updateName(3, "CAM 3");
    original->updateName(7, "MIC");
    original->updateName(12, "FAR");
    expectCases(*original);
    const database copy = *original;
    original->updateName(7, "CHANGED");
    // The copy reads its own entries, also once the original is gone.
    original.reset();
    expectCases(copy);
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
    EXPECT_EQ(read("dev_012.db0002"), "[Database_2]\r\n10000=FIVE DIGITS\r\n");
}

// Two hosts on one configuration folder: each read, change and replace of one process must see
// every rename the other has confirmed, or the later replace drops it.
TEST_F(Database, RenamesFromTwoProcessesAreAllKept) {
    constexpr unsigned kRenamesEach = 150;
    write("dev_012.db0001", "[Database_1]\n");
    pid_t children[2] = {};
    for (unsigned child = 0; child < 2; ++child) {
        children[child] = ::fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            database names = open(1);
            bool allConfirmed = true;
            for (unsigned i = 1; i <= kRenamesEach; ++i) {
                allConfirmed =
                    names.writeName(child * kRenamesEach + i, "NAME " + orvo_string(i)) &&
                    allConfirmed;
            }
            ::_exit(allConfirmed ? 0 : 1);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const database names = open(1);
    EXPECT_EQ(names.count(), 2 * kRenamesEach);
    for (unsigned index = 1; index <= 2 * kRenamesEach; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(names.getName(index).str(),
                  "NAME " + std::to_string((index - 1) % kRenamesEach + 1));
    }
}

TEST_F(Database, WritingReplacesTheLineTheEntryWasReadFrom) {
    struct spelling_case {
        const char* what;
        const char* before;
        const char* after;
    };
    const spelling_case cases[] = {
        {"short key", "[Database_1]\n12=OLD\n", "[Database_1]\n12=NEW\n"},
        {"blanks around the key", "[Database_1]\n 012 = OLD\n", "[Database_1]\n 012 = NEW\n"},
        {"padded section number", "[Database_01]\n0012=OLD\n", "[Database_01]\n0012=NEW\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("dev_012.db0001", c.before);
        database names = open(1);
        ASSERT_TRUE(names.writeName(12, "NEW"));
        EXPECT_EQ(read("dev_012.db0001"), c.after);
        expectEntries(open(1), {{12, "NEW"}});
    }
}

TEST_F(Database, RefusesToWriteWhatTheFileCannotHold) {
    const std::string contents = "[Database_1]\n0001=first\n";
    write("dev_012.db0001", contents);
    database names = open(1);
    const std::string path = configDirectory() + "\\dev_012.db0001";
    struct refusal_case {
        unsigned index;
        std::string name;
        std::string debugLine;  // empty: refused without one
    };
    const std::string lineEnd =
        "WritePrivateProfileString - not written: a line end, or \"=\" in the key or \"]\" in the "
        "section, would change the file's structure\n";
    const refusal_case cases[] = {
        {0, "index zero", ""},
        {2, "two\nlines", lineEnd},
        {2, "carriage\rreturn", lineEnd},
        {2, "zero\0byte"s,
         "database::writeName - index 2 not written to " + path + ": zero byte in the name\n"},
        // with "0002=" one character over the line limit
        {2, std::string(255, 'x'),
         "database::writeName - index 2 not written to " + path +
             ": line longer than 259 characters\n"},
        // Written as "2147483648", it would never be read back.
        {2147483648u, "too far",
         "database::writeName - index 2147483648 not written to " + path +
             ": index above 2147483647\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        debug_capture capture;
        EXPECT_FALSE(names.writeName(c.index, c.name));
        EXPECT_EQ(names.getName(c.index), "---");
        EXPECT_EQ(capture.lines(), c.debugLine.empty() ? texts{} : texts{c.debugLine});
    }
    EXPECT_EQ(read("dev_012.db0001"), contents);
    EXPECT_TRUE(names.writeName(2, std::string(254, 'x')));
    EXPECT_TRUE(names.writeName(2147483647u, "the last index the reader takes"));
    EXPECT_EQ(open(1).getName(2147483647u), "the last index the reader takes");

    write("dev_012.ini", "[Database]\nDatabaseFile_3=\n");
    EXPECT_FALSE(open(3).writeName(1, "no file to write to"));

    // Its section, "[Database_2147483648]", would never be read back either.
    database beyond(12, 2147483648u, configDirectory());
    debug_capture capture;
    EXPECT_FALSE(beyond.writeName(1, "too far"));
    EXPECT_EQ(capture.lines(),
              texts{"database::writeName - index 1 not written to " + configDirectory() +
                    "\\dev_012.db2147483648: database number above 2147483647\n"});
    EXPECT_EQ(read("dev_012.db2147483648"), "");
}

// A rename keeps the key and the blanks before the value of the line it replaces, so those count
// towards the line limit too.
TEST_F(Database, TheLineLimitCountsTheWholeLineTheRenameGoesTo) {
    const std::string key = "12" + std::string(239, ' ') + "= ";  // 243 characters before the value
    write("dev_012.db0001", "[Database_1]\n" + key + "OLD\n");
    database names = open(1);
    ASSERT_EQ(names.getName(12), "OLD");
    debug_capture capture;
    EXPECT_FALSE(names.writeName(12, std::string(17, 'x')));
    EXPECT_EQ(capture.lines(),
              texts{"database::writeName - index 12 not written to " + configDirectory() +
                    "\\dev_012.db0001: line longer than 259 characters\n"});
    EXPECT_EQ(names.getName(12), "OLD");
    ASSERT_TRUE(names.writeName(12, std::string(16, 'x')));
    EXPECT_EQ(read("dev_012.db0001"), "[Database_1]\n" + key + std::string(16, 'x') + "\n");
    expectEntries(open(1), {{12, std::string(16, 'x')}});

    // Its "=" past the limit, the line holds no entry here, yet the ini writer would write into it.
    write("dev_012.db0001", "[Database_1]\n0012" + std::string(300, ' ') + "=OLD\n");
    database unread = open(1);
    ASSERT_EQ(unread.getName(12), "---");
    capture.clear();
    EXPECT_FALSE(unread.writeName(12, "NEW"));
    EXPECT_EQ(capture.lines(),
              texts{"database::writeName - index 12 not written to " + configDirectory() +
                    "\\dev_012.db0001: the ini writer would put it in a line of key 0012 that "
                    "is too long for this reader\n"});
}

// The ini writer puts a rename in the first section that matches without case; where that is a
// header this reader does not take, the rename would never read back.
TEST_F(Database, RefusesARenameThatTheIniWriterWouldPutInAnotherSection) {
    struct section_case {
        const char* what;
        const char* contents;
        const char* shadowing;  // null: the rename is written and reads back
    };
    const section_case cases[] = {
        {"other case", "[database_1]\n0001=one\n", "database_1"},
        {"blanks before the header", "  [Database_1]\n0003=old\n", "Database_1"},
        {"before the reader's own section", "[DATABASE_1]\n[Database_1]\n0001=one\n", "DATABASE_1"},
        {"after the reader's own section", "[Database_1]\n0001=one\n[database_1]\n", nullptr},
        {"another database in other case", "[database_2]\n[Database_1]\n0001=one\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("dev_012.db0001", c.contents);
        database names = open(1);
        debug_capture capture;
        if (c.shadowing == nullptr) {
            ASSERT_TRUE(names.writeName(3, "new"));
            EXPECT_EQ(open(1).getName(3), "new");
            continue;
        }
        EXPECT_FALSE(names.writeName(3, "new"));
        EXPECT_EQ(capture.lines(),
                  texts{"database::writeName - index 3 not written to " + configDirectory() +
                        "\\dev_012.db0001: the ini writer " + "would put it in [" + c.shadowing +
                        "], which this reader does not read as Database_1\n"});
        EXPECT_EQ(read("dev_012.db0001"), c.contents);
        EXPECT_EQ(names.getName(3), "---");
    }
}

}  // namespace
