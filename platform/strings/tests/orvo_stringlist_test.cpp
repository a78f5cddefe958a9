#include "platform/strings/orvo_stringlist.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> entriesOf(const orvo_stringlist& list) {
    std::vector<std::string> entries;
    for (const orvo_string& entry : list) entries.push_back(entry.str());
    return entries;
}

struct split_case {
    const char* text;
    std::vector<std::string> entries;
};

const split_case kSplitCases[] = {
    {"", {}},
    {"a", {"a"}},
    {"a,b,c", {"a", "b", "c"}},
    {"a,,b", {"a", "", "b"}},
    {"a,", {"a", ""}},
    {",a", {"", "a"}},
    {",", {"", ""}},
    {",,", {"", "", ""}},
    {"a b;c", {"a b;c"}},
};

TEST(OrvoStringlist, SplitsAtEverySeparatorAndJoinsBack) {
    for (const auto& c : kSplitCases) {
        SCOPED_TRACE(c.text);
        const orvo_stringlist list(c.text, ',');
        EXPECT_EQ(list.count(), static_cast<int>(c.entries.size()));
        EXPECT_EQ(entriesOf(list), c.entries);
        EXPECT_EQ(list.toString(',').str(), c.text);
    }
}

TEST(OrvoStringlist, FromStringReplacesContent) {
    orvo_stringlist list("x|y", '|');
    list.fromString("1\n2\n3", '\n');
    EXPECT_EQ(entriesOf(list), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(list.toString('+').str(), "1+2+3");
    list.fromString("", '\n');
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.toString(',').str(), "");

    // The text may be one of the list's own entries.
    list.fromString("a,b", '|');
    list.fromString(list[0], ',');
    EXPECT_EQ(entriesOf(list), (std::vector<std::string>{"a", "b"}));
}

TEST(OrvoStringlist, KeepsBinaryBytesInEntries) {
    const orvo_string text("a\0b,\xff", 5);
    const orvo_stringlist list(text, ',');
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list[0].str(), std::string("a\0b", 3));
    EXPECT_EQ(list.toString(',').str(), text.str());
    EXPECT_EQ(orvo_stringlist(text, '\0').count(), 2);
}

TEST(OrvoStringlist, IndexOutOfRangeGivesEmpty) {
    const orvo_stringlist list("a,b", ',');
    EXPECT_EQ(list[1].str(), "b");
    EXPECT_TRUE(list[2].isEmpty());
    EXPECT_TRUE(list[-1].isEmpty());
    EXPECT_TRUE(orvo_stringlist()[0].isEmpty());
}

TEST(OrvoStringlist, AppendsEntriesAndLists) {
    orvo_stringlist list;
    list << "a"
         << "";
    list += "c";
    EXPECT_EQ(entriesOf(list), (std::vector<std::string>{"a", "", "c"}));

    list += orvo_stringlist("d,e", ',');
    EXPECT_EQ(list.toString(',').str(), "a,,c,d,e");
    list += list;
    EXPECT_EQ(list.toString(',').str(), "a,,c,d,e,a,,c,d,e");

    orvo_stringlist copy = list;
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(copy.count(), 10);
}

TEST(OrvoStringlist, FindGivesFirstEqualEntry) {
    const orvo_stringlist list("Cam 1,cam 1,CAM,", ',');
    const struct {
        const char* text;
        bool caseSensitive;
        int expected;
    } cases[] = {
        {"cam 1", true, 1}, {"cam 1", false, 0}, {"cam", true, -1},     {"cam", false, 2},
        {"", true, 3},      {"Cam", true, -1},   {"Cam 12", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << (c.caseSensitive ? "" : " without case"));
        EXPECT_EQ(list.find(c.text, c.caseSensitive), c.expected);
    }
    EXPECT_EQ(orvo_stringlist().find(""), -1);
}

TEST(OrvoStringlist, GetNamedParamGivesValueOfFirstNamedEntry) {
    const orvo_stringlist list("type=router,device=12,flag,device=13,expr=a=b,=anon,empty=,Type=x",
                               ',');
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"type", "router"}, {"Type", "x"},  // exact names
        {"device", "12"},   {"expr", "a=b"}, {"empty", ""}, {"", "anon"},
        {"flag", ""},       {"missing", ""}, {"typ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.getNamedParam(c.name).str(), c.expected);
    }
    // An entry without '=' has no name, so it does not hide a later one.
    EXPECT_EQ(orvo_stringlist("flag,flag=on", ',').getNamedParam("flag").str(), "on");
}

TEST(OrvoStringlist, LongTextsSplit) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "x,";
    const orvo_stringlist list(text, ',');
    EXPECT_EQ(list.count(), 10001);
    EXPECT_TRUE(list[10000].isEmpty());
    EXPECT_EQ(list.toString(',').str(), text);
}

}  // namespace
