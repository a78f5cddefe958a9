#include "protocol/command_text.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

struct quoting_case {
    const char* value;
    const char* expected;
};

TEST(CommandText, AddQuotedDoublesEveryQuote) {
    const quoting_case cases[] = {
        {"", "XX ''"},
        {"CAM 1", "XX 'CAM 1'"},
        {"it's", "XX 'it''s'"},
        {"' 999 0", "XX ''' 999 0'"},  // stays one value, not three arguments
        {"''", "XX ''''''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(command_text("XX").addQuoted(c.value).text(), c.expected);
    }
}

TEST(CommandText, AnAssignmentIsQuotedAsItsJoinedText) {
    const std::pair<const char*, const char*> cases[] = {
        {"text", "CAM 1"}, {"", ""},         {"text", ""},       {"add", "it's"},
        {"it's", "x"},     {"a'", "'' 9 0"}, {"'", "b' 'c' 0'"},
    };
    for (const auto& [name, value] : cases) {
        const std::string joined = std::string(name) + "=" + value;
        SCOPED_TRACE(joined);
        EXPECT_EQ(command_text("TP").addQuotedAssignment(name, value).text(),
                  command_text("TP").addQuoted(joined).text());
    }
    EXPECT_EQ(command_text("TP").addQuotedAssignment("add", "it's'").text(), "TP 'add=it''s'''");
}

TEST(CommandText, NumbersAndWordsFollowWithOneBlank) {
    EXPECT_EQ(command_text("IR").addNumber(12).addNumber(-1).addWord("x").text(), "IR 12 -1 x");
}

}  // namespace
