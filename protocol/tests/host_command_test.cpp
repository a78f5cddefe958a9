#include "protocol/host_command.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct parse_case {
    const char* text;
    std::string verb;
    std::vector<std::string> args;
};

TEST(HostCommand, ReadsVerbAndArguments) {
    const parse_case cases[] = {
        {"AS", "AS", {}},
        {"ES 1", "ES", {"1"}},
        {"IR 12 1 64 'ADD'", "IR", {"12", "1", "64", "ADD"}},
        {"TP 'text=Hello world' '1' 'btn'", "TP", {"text=Hello world", "1", "btn"}},
        {"PP '2' '' 10 20 ''", "PP", {"2", "", "10", "20", ""}},
        {"RC 12 5 7 ',' 0", "RC", {"12", "5", "7", ",", "0"}},
        {"IW 998 'x'' 999 0' 5 0", "IW", {"998", "x' 999 0", "5", "0"}},
        {"RC 12 5 7 ',''' 0", "RC", {"12", "5", "7", ",'", "0"}},
        {"SD ''''", "SD", {"'"}},
        {"  ET   3  ", "ET", {"3"}},
        {"X 'a''b' c 'd''''e' ''''", "X", {"a'b", "c", "d''e", "'"}},
        // More words than a command holds in place.
        {"X 1 2 3 4 5 6 7 8 9 10 'it''s' 12 13",
         "X",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "it's", "12", "13"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto command = parseHostCommand(c.text);
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(command->verb(), c.verb);
        EXPECT_EQ(std::vector<std::string>(command->args().begin(), command->args().end()), c.args);
    }
}

TEST(HostCommand, RefusesTextsItCannotRead) {
    for (const char* text : {"", "   ", "TP 'unclosed", "TP 'a'b", "SD 'it's'"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseHostCommand(text).has_value());
    }
}

TEST(HostCommand, MissingArgumentsReadAsEmptyAndZero) {
    const auto command = parseHostCommand("RN 12 x");
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->intArg(0), 12);
    EXPECT_EQ(command->intArg(1), 0);
    EXPECT_EQ(command->intArg(2), 0);
    EXPECT_EQ(command->arg(5), "");
}

TEST(HostCommand, AMovedCommandKeepsItsWords) {
    // Short enough to sit inside a string of its own, which a move would take along.
    const std::string text = "X 'a''b' 'c'";
    std::optional<host_command> first = parseHostCommand(text);
    ASSERT_TRUE(first.has_value());
    const host_command moved = std::move(*first);
    first.reset();
    EXPECT_EQ(moved.verb(), "X");
    EXPECT_EQ(std::vector<std::string>(moved.args().begin(), moved.args().end()),
              (std::vector<std::string>{"a'b", "c"}));
}

TEST(HostCommand, IntegerArgumentsReadAsAtoiReadsThem) {
    const std::string text =
        "X 12 0012 -3 +4 ' 7' 12x x '' 999999999 1000000000 2147483647 2147483648 -2147483648 "
        "99999999999";
    const auto command = parseHostCommand(text);
    ASSERT_TRUE(command.has_value());
    for (size_t i = 0; i <= command->args().size(); ++i) {
        const std::string arg(command->arg(i));
        EXPECT_EQ(command->intArg(i), std::atoi(arg.c_str())) << "argument \"" << arg << "\"";
    }
}

TEST(HostCommand, WholeArgumentsAreDigitsAndNothingElse) {
    const auto command = parseHostCommand("X 12 -3 0012 12x '' +4 1.5 99999999999999999999 -");
    ASSERT_TRUE(command);
    struct wanted {
        size_t index;
        bool allowNegative;
        std::optional<long long> value;
    };
    const wanted cases[] = {
        {0, false, 12},           {1, false, std::nullopt}, {1, true, -3},
        {2, false, 12},           {3, false, std::nullopt}, {4, false, std::nullopt},
        {5, false, std::nullopt}, {6, false, std::nullopt}, {7, false, std::nullopt},
        {8, true, std::nullopt},  {9, false, std::nullopt},
    };
    for (const wanted& one : cases) {
        EXPECT_EQ(command->wholeArg(one.index, one.allowNegative), one.value)
            << "argument " << one.index;
    }
}

TEST(HostCommand, LongQuotedArgumentIsKeptWhole) {
    const std::string value(10000, 'v');
    const std::string text = "HN '" + value + "'";
    const auto command = parseHostCommand(text);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->arg(0), value);
}

}  // namespace
