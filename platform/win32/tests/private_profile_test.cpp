#include "platform/win32/private_profile.h"

#include <unistd.h>  // for geteuid

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

using namespace std::string_literals;

// Drive c: of every test is "c/" inside the test's own folder.
class PrivateProfile : public ::testing::Test {
protected:
    std::string read(const char* section, const char* key, const char* defaultValue,
                     const char* fileName = "c:\\test.ini") {
        char buffer[256];
        const std::uint32_t count =
            GetPrivateProfileString(section, key, defaultValue, buffer, sizeof buffer, fileName);
        EXPECT_EQ(count, std::strlen(buffer));
        return buffer;
    }

    // The files of the drive folder, so a test sees whether a temporary file was left behind.
    std::vector<std::string> driveFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "c")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    test_folder folder;
    scoped_env drives{"ORVO_DRIVES", folder.path().string()};
};

constexpr char kReadFile[] =
    "Orphan=before any section\n"
    "[General]\n"
    "Name=first\n"
    "name=second\n"
    "  Spaced Key \t=  \t padded value \t \n"
    "Quoted=\"  a \"\n"
    "HalfQuoted=\"abc\n"
    "Empty=\n"
    "Equals=a=b\n"
    "Trailing=value ; stays\n"
    ";Commented=1\n"
    "  ; Indented=1\n"
    "NoEquals\n"
    " [ Spaced Section ] \n"
    "Key=spaced\n"
    "[general]\n"
    "Late=only in the duplicate\n"
    "[Crlf]\r\n"
    "Key=crlf\r\n"
    "[Last]\n"
    "Key=no line end";

struct read_case {
    const char* section;
    const char* key;
    const char* expected;
};

constexpr read_case kReadCases[] = {
    {"General", "NAME", "first"},  // case of names, and the first key wins
    {"GENERAL", "name", "first"},
    {"General", "spaced key", "padded value"},
    {"General", "Quoted", "  a "},
    {"General", "HalfQuoted", "\"abc"},
    {"General", "Empty", ""},  // present but empty is not missing
    {"General", "Equals", "a=b"},
    {"General", "Trailing", "value ; stays"},
    {"General", ";Commented", "<default>"},
    {"General", "; Indented", "<default>"},
    {"General", "NoEquals", "<default>"},
    {"General", "Orphan", "<default>"},
    {"General", "Late", "<default>"},  // a duplicate section is not read
    {"spaced section", "key", "spaced"},
    {"Crlf", "Key", "crlf"},
    {"Last", "Key", "no line end"},
    {"Missing", "Key", "<default>"},
    {"General", "Missing", "<default>"},
};

TEST_F(PrivateProfile, ReadsValuesByTheIniRules) {
    folder.write("c/test.ini", kReadFile);
    for (const auto& c : kReadCases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(read(c.section, c.key, "<default>"), c.expected);
    }
}

TEST_F(PrivateProfile, MissingFileGivesTheDefault) {
    EXPECT_EQ(read("General", "Name", "<default>", "c:\\absent.ini"), "<default>");
    EXPECT_EQ(read("General", "Name", nullptr, "c:\\absent.ini"), "");
    EXPECT_EQ(GetPrivateProfileInt("General", "Name", 7, "c:\\absent.ini"), 7u);
}

TEST_F(PrivateProfile, ValueIsTruncatedToTheBuffer) {
    folder.write("c/test.ini", "[s]\nk=abcdef\n");
    struct truncation_case {
        std::uint32_t size;
        const char* key;
        const char* expected;
    };
    const truncation_case cases[] = {
        {7, "k", "abcdef"}, {4, "k", "abc"}, {1, "k", ""}, {3, "missing", "de"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(GetPrivateProfileString("s", c.key, "default", buffer, c.size, "c:\\test.ini"),
                  std::strlen(c.expected));
        EXPECT_STREQ(buffer, c.expected);
    }
    char untouched = 'x';
    EXPECT_EQ(GetPrivateProfileString("s", "k", "default", &untouched, 0, "c:\\test.ini"), 0u);
    EXPECT_EQ(untouched, 'x');
}

TEST_F(PrivateProfile, ReadsLeadingDigitsAsTheInteger) {
    folder.write("c/test.ini",
                 "[s]\nplain=42\nsuffix=12abc\nletters=abc\nempty=\nquoted=\" 9\"\nminus=-5\n"
                 "huge=99999999999\n");
    // Kept to 32 bits as on Windows: -5 is 2^32 - 5, and 99999999999 is taken modulo 2^32.
    struct int_case {
        const char* key;
        unsigned expected;
    };
    constexpr int_case cases[] = {
        {"plain", 42}, {"suffix", 12},         {"letters", 0},        {"empty", 0},
        {"quoted", 9}, {"minus", 4294967291u}, {"huge", 1215752191u}, {"missing", 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetPrivateProfileInt("s", c.key, 77, "c:\\test.ini"), c.expected);
    }
    EXPECT_EQ(GetPrivateProfileInt("s", "missing", -1, "c:\\test.ini"), static_cast<unsigned>(-1));
}

struct write_case {
    const char* name;
    std::string before;  // empty: no file yet
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

const write_case kWriteCases[] = {
    {"appends a section", "[a]\nx=1\n", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n"},
    {"adds a key after the last key", "[a]\nx=1\n; note\ny=2\n\n\n[b]\nz=3\n", "A", "k", "v",
     "[a]\nx=1\n; note\ny=2\nk=v\n\n\n[b]\nz=3\n"},
    {"adds a key to an empty section", "[a]\n\n[b]\n", "a", "k", "v", "[a]\nk=v\n\n[b]\n"},
    {"keeps crlf line ends", "[a]\r\nx=1\r\n", "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n"},
    {"replaces a value keeping the key",
     "[a]\r\nOther = 1\r\n  MyKey = \"old\"  \r\n[b]\r\nmykey=2", "A", "mykey", "new",
     "[a]\r\nOther = 1\r\n  MyKey = new\r\n[b]\r\nmykey=2"},
    {"writes into the first of duplicate sections", "[a]\nx=1\n[A]\ny=2\n", "a", "y", "3",
     "[a]\nx=1\ny=3\n[A]\ny=2\n"},
    {"writes values as given", "[a]\nx=1\n", "a", "x", " \"q\" ; v ", "[a]\nx= \"q\" ; v \n"},
    {"keeps binary bytes", "\x01\xff\0junk\n[a]\nx=1\n"s, "a", "x", "2",
     "\x01\xff\0junk\n[a]\nx=2\n"s},
    // A lone CR right before the LF of an empty line would read as one CR LF with it.
    {"keeps an empty line after a key in a CR file", "[a]\rx=1\n\n[b]\r", "a", "k", "v",
     "[a]\rx=1\nk=v\r\n\n[b]\r"},
};

TEST_F(PrivateProfile, WriteChangesOnlyTheLineItMust) {
    for (const auto& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.path() / "c" / "test.ini");
        if (c.before.empty()) {
            std::filesystem::create_directories(folder.path() / "c");
        } else {
            folder.write("c/test.ini", c.before);
        }
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "c:\\test.ini"));
        EXPECT_EQ(folder.read("c/test.ini"), c.after);
        EXPECT_EQ(driveFiles(), std::vector<std::string>{"test.ini"});
    }
}

enum class profile_call { getInt, getString, write };

// One call on c:\test.ini, as Windows answers it.
struct windows_case {
    const char* what;
    std::string before;  // the file's bytes; empty: no file
    profile_call call;
    const char* section;
    const char* key;
    const char* text;    // getString: the default; write: the value
    int defaultValue;    // getInt
    const char* result;  // getInt: the number; getString: the text; write: "true"
    std::string after;   // write: the file's bytes after the call; reads change nothing
};

const windows_case kWindowsCases[] = {
    {"-1 with default -1", "[s]\r\nk=-1\r\n", profile_call::getInt, "s", "k", "", -1, "4294967295",
     ""},
    {"-1 with default 1", "[s]\r\nk=-1\r\n", profile_call::getInt, "s", "k", "", 1, "4294967295",
     ""},
    {"+1", "[s]\r\nk=+1\r\n", profile_call::getInt, "s", "k", "", 5, "1", ""},
    {"2^32", "[s]\r\nk=4294967296\r\n", profile_call::getInt, "s", "k", "", 5, "0", ""},
    {"2^32 + 1", "[s]\r\nk=4294967297\r\n", profile_call::getInt, "s", "k", "", 5, "1", ""},
    {"-(2^32 + 1)", "[s]\r\nk=-4294967297\r\n", profile_call::getInt, "s", "k", "", 5, "4294967295",
     ""},
    {"digits up to a letter", "[s]\r\nk=42A94967297\r\n", profile_call::getInt, "s", "k", "", 5,
     "42", ""},
    {"a letter first", "[s]\r\nk=B4294967297\r\n", profile_call::getInt, "s", "k", "", 5, "0", ""},
    {"default with trailing blanks", "[s]\r\nk=1\r\n", profile_call::getString, "s", "missing",
     "default  ", 0, "default", ""},
    {"default with inner and trailing blanks", "[s]\r\nk=1\r\n", profile_call::getString, "s",
     "missing", "one two  ", 0, "one two", ""},
    {"default of a missing file", "", profile_call::getString, "s", "k", " lead\t", 0, " lead", ""},
    {"CR alone ends a line", "[Sec]\rKey=\"quoted\"\rOther=2\r", profile_call::getString, "SEC",
     "key", "", 0, "quoted", ""},
    {"CR alone before the next section", "[a]\rk=1\r[Sec]\r  Name = \" v \" \r",
     profile_call::getString, "sec", "NAME", "", 0, " v ", ""},
    {"CR alone for a number", "[a]\rk=1\r[Sec]\rCount = 12\r", profile_call::getInt, "sec", "count",
     "", 5, "12", ""},
    {"a write creates the file", "", profile_call::write, "s", "k", "v", 0, "true",
     "[s]\r\nk=v\r\n"},
    {"a section after a last line without a line end", "[a]\r\nx=1", profile_call::write, "b", "k",
     "v", 0, "true", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
    {"a key after a last line without a line end", "[a]\r\nx=1", profile_call::write, "a", "k", "v",
     0, "true", "[a]\r\nx=1\r\nk=v\r\n"},
    {"a key after a header without a line end", "[a]", profile_call::write, "a", "k", "v", 0,
     "true", "[a]\r\nk=v\r\n"},
    {"an LF file keeps LF", "[a]\nx=1", profile_call::write, "b", "k", "v", 0, "true",
     "[a]\nx=1\n[b]\nk=v\n"},
    {"a CR file keeps CR", "[a]\rx=1\r\r[b]\ry=2", profile_call::write, "a", "k", "v", 0, "true",
     "[a]\rx=1\rk=v\r\r[b]\ry=2"},
    {"a value replaced in a CR file", "[a]\rX = 1 \ry=2\r", profile_call::write, "A", "x", "3", 0,
     "true", "[a]\rX = 3\ry=2\r"},
};

TEST_F(PrivateProfile, ReadsAndWritesAsWindowsDoes) {
    for (const auto& c : kWindowsCases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder.path() / "c" / "test.ini");
        if (c.before.empty()) {
            std::filesystem::create_directories(folder.path() / "c");
        } else {
            folder.write("c/test.ini", c.before);
        }
        switch (c.call) {
            case profile_call::getInt:
                EXPECT_EQ(std::to_string(GetPrivateProfileInt(c.section, c.key, c.defaultValue,
                                                              "c:\\test.ini")),
                          c.result);
                break;
            case profile_call::getString:
                EXPECT_EQ(read(c.section, c.key, c.text), c.result);
                break;
            case profile_call::write:
                EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.text, "c:\\test.ini"),
                          c.result == "true"s);
                break;
        }
        EXPECT_EQ(folder.read("c/test.ini"), c.call == profile_call::write ? c.after : c.before);
    }
}

// A name the writer takes reads back as itself; one that would read back as something else is
// refused with one debug line, and the file stays as it was.
TEST_F(PrivateProfile, WritesOnlyNamesThatReadBack) {
    struct name_case {
        const char* section;
        const char* key;
        const char* value;
        const char* refusal;  // null: written and read back
    };
    constexpr name_case cases[] = {
        {"a[b", "k;", "v", nullptr},
        {";s", "[t", "v", nullptr},  // a header needs its "]"
        {"in side", "in side", "", nullptr},
        {"", "", "empty names", nullptr},
        {" s", "k", "v", "section \" s\" has blanks at an end, which reading drops"},
        {"s\t", "k", "v", "section \"s\t\" has blanks at an end, which reading drops"},
        {"s", "k ", "v", "key \"k \" has blanks at an end, which reading drops"},
        {"s", "\tk", "v", "key \"\tk\" has blanks at an end, which reading drops"},
        {"s", ";k", "v", "key \";k\" would read back as a comment"},
        {"s", "[t]", "v", "key \"[t]\" would read back as a section header"},
        {"s", "[t", "x]", "key \"[t\" would read back as a section header"},
        {"s", "k", "1\r\n[t]",
         "a line end, or \"=\" in the key or \"]\" in the section, would change the file's "
         "structure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        const std::string before = "[s]\r\nx=1\r\n";
        folder.write("c/test.ini", before);
        debug_capture capture;
        EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, "c:\\test.ini"),
                  c.refusal == nullptr);
        if (c.refusal == nullptr) {
            EXPECT_EQ(read(c.section, c.key, "<default>"), c.value);
            EXPECT_EQ(read("s", "x", "<default>"), "1");
            EXPECT_TRUE(capture.lines().empty());
        } else {
            EXPECT_EQ(folder.read("c/test.ini"), before);
            EXPECT_EQ(capture.lines(),
                      std::vector<std::string>{"WritePrivateProfileString - not written: "s +
                                               c.refusal + "\n"});
        }
    }
}

TEST_F(PrivateProfile, WrittenValuesReadBack) {
    std::filesystem::create_directories(folder.path() / "c");
    const std::string longValue(10000, 'v');
    EXPECT_TRUE(WritePrivateProfileString("Net", "Workstation", "12", "c:\\test.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Net", "Long", longValue.c_str(), "c:\\test.ini"));
    EXPECT_TRUE(WritePrivateProfileString("NET", "WORKSTATION", "13", "c:\\test.ini"));
    EXPECT_EQ(GetPrivateProfileInt("net", "workstation", 0, "c:\\test.ini"), 13u);
    std::vector<char> buffer(20000);
    EXPECT_EQ(GetPrivateProfileString("Net", "Long", "", buffer.data(), 20000, "c:\\test.ini"),
              10000u);
    EXPECT_EQ(buffer.data(), longValue);
    EXPECT_EQ(GetPrivateProfileString("Net", "Long", "", buffer.data(), 16, "c:\\test.ini"), 15u);
    EXPECT_EQ(buffer.data(), longValue.substr(0, 15));
}

TEST_F(PrivateProfile, WriteKeepsTheFilesPermissions) {
    const auto file = folder.write("c/test.ini", "[a]\nx=1\n");
    const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read;
    std::filesystem::permissions(file, mode);
    EXPECT_TRUE(WritePrivateProfileString("a", "x", "2", "c:\\test.ini"));
    EXPECT_EQ(std::filesystem::status(file).permissions(), mode);
}

TEST_F(PrivateProfile, WriteFailsWithoutChangingAnything) {
    folder.write("c/test.ini", "[a]\nx=1\n");
    struct failing_case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        const char* fileName;
    };
    constexpr failing_case cases[] = {
        {"null section", nullptr, "x", "2", "c:\\test.ini"},
        {"null key", "a", nullptr, "2", "c:\\test.ini"},
        {"null value", "a", "x", nullptr, "c:\\test.ini"},
        {"null file name", "a", "x", "2", nullptr},
        {"empty file name", "a", "x", "2", ""},
        {"line end in the value", "a", "x", "2\n[b]", "c:\\test.ini"},
        {"line end in the key", "a", "x\r", "2", "c:\\test.ini"},
        {"equals in the key", "a", "x=y", "2", "c:\\test.ini"},
        {"bracket in the section", "a]", "x", "2", "c:\\test.ini"},
        {"missing folder", "a", "x", "2", "c:\\missing\\test.ini"},
        {"folder in place of the file", "a", "x", "2", "c:\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, c.fileName));
        EXPECT_EQ(folder.read("c/test.ini"), "[a]\nx=1\n");
        EXPECT_EQ(driveFiles(), std::vector<std::string>{"test.ini"});
    }
}

// A write killed between filling its temporary file and the rename leaves that file behind; the
// next write of the same file removes it, and leaves the temporaries of other files and other
// names that only look alike.
TEST_F(PrivateProfile, TheNextWriteRemovesTheTemporaryFileOfAKilledOne) {
    folder.write("c/test.ini", "[a]\nx=1\n");
    folder.write("c/test.ini.4242.7.tmp", "[a]\nx=half");
    folder.write("c/test.ini.99.0.tmp", "");
    folder.write("c/other.ini.4242.7.tmp", "");
    folder.write("c/test.ini.notes.tmp", "");
    folder.write("c/test.ini.4242.tmp", "");
    EXPECT_TRUE(WritePrivateProfileString("a", "x", "2", "c:\\test.ini"));
    EXPECT_EQ(folder.read("c/test.ini"), "[a]\nx=2\n");
    std::vector<std::string> files = driveFiles();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"other.ini.4242.7.tmp", "test.ini",
                                               "test.ini.4242.tmp", "test.ini.notes.tmp"}));
}

TEST_F(PrivateProfile, NullArgumentsGiveTheDefault) {
    folder.write("c/test.ini", "[a]\nx=1\n");
    EXPECT_EQ(read(nullptr, "x", "d"), "d");
    EXPECT_EQ(read("a", nullptr, "d"), "d");
    EXPECT_EQ(read("a", "x", "d", nullptr), "d");
    EXPECT_EQ(read("a", "missing", nullptr), "");
    EXPECT_EQ(GetPrivateProfileString("a", "x", "d", nullptr, 16, "c:\\test.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileInt(nullptr, "x", 5, "c:\\test.ini"), 5u);
    EXPECT_EQ(GetPrivateProfileInt("a", nullptr, 5, "c:\\test.ini"), 5u);
    EXPECT_EQ(GetPrivateProfileInt("a", "x", 5, nullptr), 5u);
}

TEST_F(PrivateProfile, BareFileNameLivesInTheWindowsDirectory) {
    {
        scoped_env windir("WINDIR", (folder.path() / "win").string());
        std::filesystem::create_directories(folder.path() / "win");
        EXPECT_TRUE(WritePrivateProfileString("s", "k", "in windir", "orvo.ini"));
        EXPECT_EQ(folder.read("win/orvo.ini"), "[s]\r\nk=in windir\r\n");
        EXPECT_EQ(read("s", "k", "", "orvo.ini"), "in windir");
    }
    scoped_env noWindir("WINDIR", nullptr);
    folder.write("c/windows/orvo.ini", "[s]\nk=on drive c\n");
    EXPECT_EQ(read("s", "k", "", "orvo.ini"), "on drive c");
}

TEST_F(PrivateProfile, UnreadableFileReadsAsMissingAndIsNotReplaced) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const auto file = folder.write("c/test.ini", "[a]\nx=1\n");
    std::filesystem::permissions(file, std::filesystem::perms::none);
    EXPECT_EQ(read("a", "x", "d"), "d");
    EXPECT_FALSE(WritePrivateProfileString("a", "x", "2", "c:\\test.ini"));
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(folder.read("c/test.ini"), "[a]\nx=1\n");
}

TEST_F(PrivateProfile, BinaryBytesDoNotConfuseTheReader) {
    folder.write("c/test.ini", "\xff\xfe\0\x01 garbage\n[a]\nk=\x01\xff\0tail\n[\xc4]\nk=upper\n"s);
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileString("a", "k", "", buffer, sizeof buffer, "c:\\test.ini"), 2u);
    EXPECT_STREQ(buffer, "\x01\xff");  // the value ends at the zero byte
    EXPECT_EQ(read("\xc4", "k", "d"), "upper");
    EXPECT_EQ(read("\xe4", "k", "d"), "d");  // only ASCII letters fold
}

}  // namespace
