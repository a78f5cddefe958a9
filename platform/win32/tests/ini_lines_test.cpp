#include "platform/win32/ini_lines.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct split_case {
    const char* contents;
    std::vector<std::string> lines;  // each line's text followed by "|" and its line end
};

const split_case kSplitCases[] = {
    {"", {}},
    {"a", {"a|"}},
    {"a\nb\r\nc\rd", {"a|\n", "b|\r\n", "c|\r", "d|"}},
    {"a\r\r\nb", {"a|\r", "|\r\n", "b|"}},  // only CR LF together is one line end
    {"a\n\rb\r", {"a|\n", "|\r", "b|\r"}},
    {"\n\n", {"|\n", "|\n"}},
};

TEST(IniLines, EveryLineEndEndsALineAndTheBytesComeBack) {
    for (const auto& c : kSplitCases) {
        SCOPED_TRACE(c.contents);
        std::string_view contents = c.contents;
        std::vector<std::string> lines;
        std::string joined;
        while (!contents.empty()) {
            const ini_line line = takeIniLine(contents);
            lines.push_back(std::string(line.text) + "|" + std::string(line.end));
            joined += std::string(line.text) + std::string(line.end);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(joined, c.contents);
    }
}

TEST(IniLines, SectionNamesAreReadAsTheProfileFunctionsReadThem) {
    struct section_case {
        const char* line;
        const char* name;  // null: the line opens no section
    };
    const section_case cases[] = {
        {"[Net]", "Net"},     {"  [ Net ]  ", "Net"}, {"[Net]x=1", "Net"}, {"[a]b]", "a"},
        {"[]", ""},           {"[Net", nullptr},      {"Net]", nullptr},   {";[Net]", nullptr},
        {"k=[Net]", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<std::string_view> name = iniSectionName(c.line);
        ASSERT_EQ(name.has_value(), c.name != nullptr);
        if (name) {
            EXPECT_EQ(*name, c.name);
        }
    }
    EXPECT_TRUE(iniNamesEqual("Database_1", "dATABASE_1"));
    EXPECT_FALSE(iniNamesEqual("Database_1", "Database_1 "));
    EXPECT_FALSE(iniNamesEqual("\xc9", "\xe9"));  // only ASCII letters fold
}

}  // namespace
