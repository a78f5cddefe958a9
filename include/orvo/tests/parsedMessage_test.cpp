#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_host_abi.h"

namespace {

struct message_case {
    const char* text;
    std::string command;
    std::vector<std::string> subs;
    std::string value;
    bool hasValue;
};

std::vector<std::string> subsOf(const parsedMessage& message) {
    return std::vector<std::string>(message.subs, message.subs + message.subCount);
}

TEST(ParsedMessage, SplitsCommandSubsAndValue) {
    const message_case cases[] = {
        {"a.b.c=v", "a", {"b", "c"}, "v", true},
        {"a=b.c=d", "a", {}, "b.c=d", true},
        {"=v", "", {}, "v", true},
        {"plain", "plain", {}, "", false},
        {"a.", "a", {""}, "", false},
        {"selection.3=0007 CAM", "selection", {"3"}, "0007 CAM", true},
        {"log=Already running", "log", {}, "Already running", true},
        {"a..b", "a", {"", "b"}, "", false},
        {".x", "", {"x"}, "", false},
        {"", "", {}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const parsedMessage message(c.text);
        EXPECT_EQ(message.command, c.command);
        EXPECT_EQ(subsOf(message), c.subs);
        EXPECT_EQ(message.value, c.value);
        EXPECT_EQ(message.hasValue, c.hasValue);
    }
}

TEST(ParsedMessage, NullAndEmptyTextsLeaveNoBufferAndNoNullField) {
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        const parsedMessage message(text);
        EXPECT_EQ(message.buffer, nullptr);
        ASSERT_NE(message.command, nullptr);
        EXPECT_STREQ(message.command, "");
        ASSERT_NE(message.value, nullptr);
        for (const char* sub : message.subs) ASSERT_NE(sub, nullptr);
    }
}

TEST(ParsedMessage, StopsAfter32SubsLeavingTheRestInTheLast) {
    std::string text = "c";
    for (int i = 1; i <= 40; ++i) text += "." + std::to_string(i);
    text += "=v";
    const parsedMessage message(text.c_str());
    ASSERT_EQ(message.subCount, 32);
    EXPECT_STREQ(message.subs[0], "1");
    EXPECT_STREQ(message.subs[31], "32.33.34.35.36.37.38.39.40=v");
    EXPECT_FALSE(message.hasValue);
}

TEST(ParsedMessage, DecodeAgainReplacesEverything) {
    parsedMessage message("a.b.c=v");
    message.decode("x");
    EXPECT_STREQ(message.command, "x");
    EXPECT_EQ(message.subCount, 0);
    EXPECT_STREQ(message.subs[0], "");
    EXPECT_FALSE(message.hasValue);
    EXPECT_STREQ(message.value, "");
}

}  // namespace
