#include "platform/strings/orvo_string.h"

#include <climits>
#include <map>
#include <string>

#include <gtest/gtest.h>

namespace {

struct number_case {
    int value;
    char fill;
    int width;
    int base;
    const char* expected;
};

constexpr number_case kNumberCases[] = {
    {1, '0', 0, 10, "1"},
    {0, ' ', 0, 10, "0"},
    {7, '0', 4, 10, "0007"},
    {7, ' ', 4, 10, "   7"},
    {255, '0', 0, 16, "ff"},
    {255, ' ', 0, 2, "11111111"},
    {35, ' ', 0, 36, "z"},
    {-5, '0', 4, 10, "-005"},  // zeros go after the sign
    {-5, ' ', 4, 10, "  -5"},
    {-5, '*', 4, 10, "**-5"},
    {-255, '0', 0, 16, "-ff"},
    {12345, '0', 3, 10, "12345"},  // never truncated
    {-12, '0', 2, 10, "-12"},
    {42, ' ', 0, 1, "42"},  // bases out of range read as 10
    {42, ' ', 0, 37, "42"},
    {42, ' ', -3, 10, "42"},
    {INT_MIN, ' ', 0, 10, "-2147483648"},
    {INT_MAX, ' ', 0, 16, "7fffffff"},
};

TEST(OrvoString, NumberConstruction) {
    for (const auto& c : kNumberCases) {
        SCOPED_TRACE(testing::Message()
                     << c.value << " '" << c.fill << "' " << c.width << " " << c.base);
        EXPECT_EQ(orvo_string(c.value, c.fill, c.width, c.base).str(), c.expected);
    }
}

TEST(OrvoString, UnsignedNumberConstruction) {
    EXPECT_EQ(orvo_string(4294967295u).str(), "4294967295");
    EXPECT_EQ(orvo_string(4294967295u, '0', 0, 16).str(), "ffffffff");
    EXPECT_EQ(orvo_string(9u, '0', 3).str(), "009");
}

TEST(OrvoString, TextConstructionReadsNullAsEmpty) {
    const char* none = nullptr;
    EXPECT_EQ(orvo_string(none).str(), "");
    EXPECT_EQ(orvo_string(none, 5).str(), "");
    EXPECT_EQ(orvo_string("abc", -1).str(), "");
    EXPECT_EQ(orvo_string("abcdef", 3).str(), "abc");

    orvo_string text = "x";
    text = none;
    EXPECT_TRUE(text.isEmpty());
    text += none;
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ((none + orvo_string("a")).str(), "a");
    EXPECT_TRUE(orvo_string() == none);
}

TEST(OrvoString, KeepsBinaryBytes) {
    const char bytes[] = {'a', '\0', 'b', '\xff', '%', '1'};
    const orvo_string text(bytes, sizeof bytes);
    EXPECT_EQ(text.length(), 6);
    EXPECT_EQ(text.str(), std::string(bytes, sizeof bytes));
    EXPECT_EQ(text.find('b'), 2);
    EXPECT_EQ(text.find(orvo_string("\xff")), 3);
    EXPECT_EQ(text.mid(1, 2).str(), std::string("\0b", 2));
    EXPECT_EQ(text.arg("X").str(), std::string("a\0b\xffX", 5));
    EXPECT_EQ(text.upper().str(), std::string("A\0B\xff%1", 6));
    EXPECT_EQ(std::string(text.c_str(), 6), text.str());  // zero-terminated after all bytes
    EXPECT_EQ(text.c_str()[6], '\0');
}

struct arg_case {
    const char* format;
    const char* value;
    const char* expected;
};

constexpr arg_case kArgCases[] = {
    {"%1", "x", "x"},
    {"a %1 b", "x", "a x b"},
    {"%2 %1", "x", "%2 x"},  // the lowest marker goes first, wherever it is
    {"%1 and %1", "x", "x and x"},
    {"%10", "x", "x0"},
    {"no marker", "x", "no marker"},
    {"%0 %", "x", "%0 %"},
    {"100%", "x", "100%"},
    {"%%1", "x", "%x"},
    {"%1", "%1", "%1"},  // the inserted value is not searched again
    {"%1 %2", "%2", "%2 %2"},
    {"%3-%9", "x", "x-%9"},
    {"%1", "", ""},
};

TEST(OrvoString, ArgReplacesLowestMarker) {
    for (const auto& c : kArgCases) {
        SCOPED_TRACE(testing::Message() << c.format << " <- " << c.value);
        EXPECT_EQ(orvo_string(c.format).arg(c.value).str(), c.expected);
    }
}

TEST(OrvoString, ArgChainsInMarkerOrder) {
    EXPECT_EQ(orvo_string("%3/%1/%2").arg("a").arg(2).arg(-3).str(), "-3/a/2");
    EXPECT_EQ(orvo_string("%1").arg("%2").arg("y").str(), "y");  // a later call does see it
    const orvo_string format = "%1";
    format.arg("changed");
    EXPECT_EQ(format.str(), "%1");
}

TEST(OrvoString, ConcatenatesTextsNumbersAndChars) {
    orvo_string text = "a";
    text += orvo_string("b");
    text += "c";
    text += 12;
    text += 'd';
    text.append("e");
    EXPECT_EQ(text.str(), "abc12de");
    EXPECT_EQ((orvo_string("x") + "y" + orvo_string("z") + -4 + '!').str(), "xyz-4!");
    EXPECT_EQ(("p" + orvo_string("q")).str(), "pq");
    text = -17;
    EXPECT_EQ(text.str(), "-17");
}

struct int_equality_case {
    const char* text;
    int value;
    bool equal;
};

constexpr int_equality_case kIntEqualityCases[] = {
    {"7", 7, true},   {"07", 7, false}, {" 7", 7, false}, {"+7", 7, false},
    {"-7", -7, true}, {"", 0, false},   {"0", 0, true},   {"7a", 7, false},
};

TEST(OrvoString, EqualsIntOnlyInDecimalForm) {
    for (const auto& c : kIntEqualityCases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" vs " << c.value);
        const orvo_string text(c.text);
        EXPECT_EQ(text == c.value, c.equal);
        EXPECT_EQ(text != c.value, !c.equal);
    }
}

TEST(OrvoString, ComparesTexts) {
    const orvo_string abc = "abc";
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE("abc" == abc);
    EXPECT_TRUE(abc == orvo_string("abc"));
    EXPECT_TRUE(abc != "ABC");
    EXPECT_TRUE("ab" != abc);
    EXPECT_TRUE(abc != orvo_string("abc", 2));
    EXPECT_TRUE(orvo_string("a\0b", 3) != "a");  // the bytes after a zero count

    std::map<orvo_string, int> byName = {{"b", 2}, {"a", 1}, {"B", 0}};
    EXPECT_EQ(byName.begin()->first.str(), "B");
    EXPECT_EQ(byName.at("a"), 1);
}

struct window_case {
    int position;
    int n;
    const char* left;
    const char* right;
    const char* mid;
};

constexpr window_case kWindowCases[] = {
    {0, 0, "", "", ""},
    {1, 2, "a", "f", "bc"},
    {-1, -1, "", "", "abcdef"},
    {0, -1, "", "", "abcdef"},
    {2, -5, "ab", "ef", "cdef"},  // a negative count reaches to the end
    {4, 99, "abcd", "cdef", "ef"},
    {6, 1, "abcdef", "abcdef", ""},
    {99, 1, "abcdef", "abcdef", ""},
    {-3, 2, "", "", ""},  // the window lies before the text
    {-1, 3, "", "", "ab"},
    {INT_MAX, INT_MAX, "abcdef", "abcdef", ""},
    {INT_MIN, INT_MAX, "", "", ""},
};

TEST(OrvoString, LeftRightMidClamp) {
    const orvo_string text = "abcdef";
    for (const auto& c : kWindowCases) {
        SCOPED_TRACE(testing::Message() << c.position << ", " << c.n);
        EXPECT_EQ(text.left(c.position).str(), c.left);
        EXPECT_EQ(text.right(c.position).str(), c.right);
        EXPECT_EQ(text.mid(c.position, c.n).str(), c.mid);
    }
    EXPECT_EQ(text.mid(99).str(), "");
    EXPECT_EQ(text.mid(2).str(), "cdef");
}

TEST(OrvoString, RemoveIgnoresOutOfRangeParts) {
    const struct {
        int position;
        int count;
        const char* expected;
    } cases[] = {
        {1, 2, "adef"},    {0, 6, ""},       {4, 99, "abcd"},   {-2, 3, "bcdef"},
        {99, 2, "abcdef"}, {2, 0, "abcdef"}, {2, -1, "abcdef"}, {INT_MAX, INT_MAX, "abcdef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << ", " << c.count);
        orvo_string text = "abcdef";
        EXPECT_EQ(text.remove(c.position, c.count).str(), c.expected);
        EXPECT_EQ(text.str(), c.expected);  // in place
    }
}

TEST(OrvoString, ReplaceEveryOccurrence) {
    const struct {
        const char* text;
        const char* before;
        const char* after;
        const char* expected;
    } cases[] = {
        {"a.b.c", ".", "::", "a::b::c"},
        // left to right, without overlaps
        {"aaa", "aa", "b", "ba"},
        // inserted text is not searched again
        {"aa", "a", "aa", "aaaa"},
        // an empty before changes nothing
        {"abc", "", "x", "abc"},
        {"abc", "abc", "", ""},
        {"abc", "x", "y", "abc"},
        {"", "a", "b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << ": " << c.before << " -> " << c.after);
        orvo_string text = c.text;
        EXPECT_EQ(text.replace(c.before, c.after).str(), c.expected);
        EXPECT_EQ(text.str(), c.expected);
    }
    orvo_string text = "a_b_c";
    EXPECT_EQ(text.replace('_', ' ').str(), "a b c");
}

TEST(OrvoString, CaseAndWhiteSpace) {
    EXPECT_EQ(orvo_string("MiXed 1\xc4").lower().str(), "mixed 1\xc4");  // ASCII only
    EXPECT_EQ(orvo_string("MiXed 1\xe4").upper().str(), "MIXED 1\xe4");
    EXPECT_EQ(orvo_string(" \t\r\n\f\va b\v\f\n\r\t ").stripWhiteSpace().str(), "a b");
    EXPECT_EQ(orvo_string(" \t ").stripWhiteSpace().str(), "");
    EXPECT_EQ(orvo_string("x").stripWhiteSpace().str(), "x");
}

TEST(OrvoString, StartsAndEndsWith) {
    const orvo_string text = "panel_1";
    EXPECT_TRUE(text.startsWith("panel"));
    EXPECT_TRUE(text.startsWith(""));
    EXPECT_FALSE(text.startsWith("Panel"));
    EXPECT_FALSE(text.startsWith("panel_12"));
    EXPECT_TRUE(text.endsWith("_1"));
    EXPECT_TRUE(text.endsWith(""));
    EXPECT_FALSE(text.endsWith("x_1"));
    EXPECT_FALSE(orvo_string().startsWith("a"));
}

TEST(OrvoString, JustifyRightPadsWithoutTruncating) {
    const struct {
        const char* text;
        int width;
        char fill;
        const char* expected;
    } cases[] = {
        {"7", 3, '0', "007"}, {"abc", 5, ' ', "  abc"}, {"abcdef", 3, ' ', "abcdef"},
        {"", 2, '-', "--"},   {"ab", -4, ' ', "ab"},    {"ab", 2, '0', "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " to " << c.width);
        EXPECT_EQ(orvo_string(c.text).justifyRight(c.width, c.fill).str(), c.expected);
    }
}

TEST(OrvoString, FindWithStartAndCase) {
    const orvo_string text = "Alpha alpha ALPHA";
    const struct {
        const char* needle;
        int start;
        bool caseSensitive;
        int expected;
    } cases[] = {
        {"alpha", 0, true, 6},  {"alpha", 7, true, -1},  {"alpha", 0, false, 0},
        {"alpha", 1, false, 6}, {"alpha", 7, false, 12}, {"ALPHA", 13, false, -1},
        {"a", -5, true, 4},     {"", 3, true, 3},        {"", 17, true, 17},
        {"", 18, true, -1},     {"x", 0, false, -1},     {"Alpha alpha ALPHAs", 0, false, -1},
        {"pHa", 0, false, 2},   {"A", 17, true, -1},     {"A", INT_MAX, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.needle << " from " << c.start
                                        << (c.caseSensitive ? "" : " without case"));
        EXPECT_EQ(text.find(c.needle, c.start, c.caseSensitive), c.expected);
    }
    EXPECT_EQ(text.find('a'), 4);
    EXPECT_EQ(text.find('a', 5), 6);
    EXPECT_EQ(text.find('h', 0, false), 3);
    EXPECT_EQ(text.find('H', 4, true), 15);
    EXPECT_EQ(text.find('z'), -1);
}

TEST(OrvoString, ToIntReadsWholeText) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {" \t-42 ", -42},
        {"+42", 42},
        {"0042", 42},
        {"", 0},
        {"  ", 0},
        {"12ab", 0},
        {"ab12", 0},
        {"1 2", 0},
        {"-", 0},
        {"+-5", 0},
        {"--5", 0},
        {"- 5", 0},
        {"0x10", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        EXPECT_EQ(orvo_string(c.text).toInt(), c.expected);
        EXPECT_EQ(static_cast<int>(orvo_string(c.text)), c.expected);
    }
}

TEST(OrvoString, FirstIntFindsFirstDigitRun) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"abc", 0},
        {"", 0},
        {"src 12 dst 3", 12},
        {"ab-12cd3", -12},
        {"a- 5", 5},
        {"--7", -7},
        {"x007y", 7},
        {"42", 42},
        {"no 99999999999", 0},  // outside the int range
        {"v-2147483648", INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        EXPECT_EQ(orvo_string(c.text).firstInt(), c.expected);
    }
}

TEST(OrvoString, SplitAtFirstSeparator) {
    const struct {
        const char* text;
        bool found;
        const char* left;
        const char* right;
    } cases[] = {
        {"name=value", true, "name", "value"},
        {"a=b=c", true, "a", "b=c"},
        {"=x", true, "", "x"},
        {"x=", true, "x", ""},
        {"plain", false, "plain", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        orvo_string left = "old";
        orvo_string right = "old";
        EXPECT_EQ(orvo_string(c.text).split('=', left, right), c.found);
        EXPECT_EQ(left.str(), c.left);
        EXPECT_EQ(right.str(), c.right);
    }
}

TEST(OrvoString, SplitIntoItself) {
    orvo_string text = "name=value";
    orvo_string right;
    EXPECT_TRUE(text.split('=', text, right));
    EXPECT_EQ(text.str(), "name");
    EXPECT_EQ(right.str(), "value");

    text = "name=value";
    orvo_string left;
    EXPECT_TRUE(text.split('=', left, text));
    EXPECT_EQ(left.str(), "name");
    EXPECT_EQ(text.str(), "value");
}

TEST(OrvoString, LongTexts) {
    const std::string tenThousand(10000, 'x');
    orvo_string text(tenThousand);
    EXPECT_EQ(text.length(), 10000);
    EXPECT_EQ((text + "%1").arg(text).length(), 20000);
    EXPECT_EQ(orvo_string(std::string(10000, '9')).toInt(), 0);
    EXPECT_EQ(orvo_string(std::string(10000, '0') + "5").toInt(), 5);
    EXPECT_EQ(text.find("xy"), -1);
    EXPECT_EQ(text.find("X", 0, false), 0);
    EXPECT_EQ(text.replace("x", "yy").length(), 20000);
    EXPECT_EQ(text.mid(19999, 5).str(), "y");
    EXPECT_EQ(orvo_string(7, '0', 10000).right(2).str(), "07");
}

}  // namespace
