#include "framework/decodeORVOString.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> tokensOf(const decodeORVOString& decoded) {
    return std::vector<std::string>(decoded.tokens, decoded.tokens + decoded.count);
}

std::string words(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "w" + std::to_string(i) + " ";
    return text;
}

struct decode_case {
    const char* text;
    std::vector<std::string> tokens;
};

TEST(DecodeORVOString, SplitsWordsAndQuotedParts) {
    const decode_case cases[] = {
        {"IR 1 2 'abc def'", {"IR", "1", "2", "abc def"}},
        {"'abc' def", {"", "abc", "def"}},
        {"x '' y", {"x", "", "y"}},
        {"a  b", {"a", "b"}},
        {"a ", {"a"}},
        {" a", {"", "a"}},
        {"12 34", {"12", "34"}},
        {"12", {"12"}},
        {"a 'b c", {"a", "b c"}},                 // an unclosed quote runs to the end
        {"ab'c d'e f", {"ab", "c d", "e", "f"}},  // a quote inside a word switches mode there
        {"''", {"", ""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const decodeORVOString decoded(c.text, '\'');
        EXPECT_EQ(tokensOf(decoded), c.tokens);
    }
}

TEST(DecodeORVOString, NullTextGivesNoTokensAndNoBuffer) {
    const decodeORVOString decoded(nullptr, '\'');
    EXPECT_EQ(decoded.count, 0);
    EXPECT_EQ(decoded.buffer, nullptr);
    EXPECT_STREQ(decoded.tokens[0], "");
}

TEST(DecodeORVOString, UnfilledTokensAreEmptyNotNull) {
    const decodeORVOString decoded("12", '\'');
    for (const char* token : decoded.tokens) ASSERT_NE(token, nullptr);
    EXPECT_STREQ(decoded.tokens[1], "");
    EXPECT_STREQ(decoded.tokens[31], "");
}

TEST(DecodeORVOString, KeepsOnlyTheFirst32Tokens) {
    const std::string text = words(40);
    const decodeORVOString decoded(text.c_str(), '\'');
    ASSERT_EQ(decoded.count, 32);
    EXPECT_STREQ(decoded.tokens[0], "w1");
    EXPECT_STREQ(decoded.tokens[31], "w32");
}

TEST(DecodeORVOString, EmptyQuotedPartAfter32TokensIsIgnored) {
    const std::string text = words(32) + "''";
    const decodeORVOString decoded(text.c_str(), '\'');
    ASSERT_EQ(decoded.count, 32);
    EXPECT_STREQ(decoded.tokens[31], "w32");
}

TEST(DecodeORVOString, UsesTheQuoteCharacterItIsGiven) {
    const decodeORVOString decoded("say \"a b\" 'c d'", '"');
    EXPECT_EQ(tokensOf(decoded), (std::vector<std::string>{"say", "a b", "'c", "d'"}));
}

TEST(DecodeORVOString, LongTextIsDecodedWhole) {
    const std::string word(10000, 'x');
    const std::string text = "A '" + word + "' B";
    const decodeORVOString decoded(text.c_str(), '\'');
    ASSERT_EQ(decoded.count, 3);
    EXPECT_EQ(decoded.tokens[1], word);
}

}  // namespace
