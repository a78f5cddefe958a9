#include "host/panel/wire_template.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct expand_case {
    const char* text;
    const char* expected;
};

const expand_case kExpandCases[] = {
    {"take={value}", "take=12"},
    {"select.{sub0}={value}", "select.5=12"},
    {"{command}:{sub0}:{sub1}:{sub31}", "take:5::"},
    {"{event}", "take.5=12"},
    {"from {from}", "from take2"},
    {"source={from.source}", "source=7"},
    {"{from.none}|", "|"},
    {"{{literal}", "{literal}"},
    {"a}b", "a}b"},
    {"deselect", "deselect"},
    {"", ""},
};

TEST(WireTemplate, FillsEveryPlaceholderFromTheEvent) {
    const parsedMessage message("take.5=12");
    const wire_event event{"take2", "take.5=12", &message, [](std::string_view name) {
                               return name == "source" ? std::string("7") : std::string();
                           }};
    for (const expand_case& c : kExpandCases) {
        SCOPED_TRACE(c.text);
        const result<wire_template> parsed = wire_template::parse(c.text);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed.value().expand(event), c.expected);
    }
}

TEST(WireTemplate, RefusesPlaceholdersItDoesNotKnow) {
    const std::pair<const char*, const char*> kBad[] = {
        {"{value", "a placeholder is not closed in \"{value\""},
        {"{values}", "unknown placeholder {values}"},
        {"{sub32}", "unknown placeholder {sub32}"},
        {"{sub-1}", "unknown placeholder {sub-1}"},
        {"{sub}", "unknown placeholder {sub}"},
        {"{from.}", "unknown placeholder {from.}"},
        {"{}", "unknown placeholder {}"},
    };
    for (const auto& [text, reason] : kBad) {
        SCOPED_TRACE(text);
        const result<wire_template> parsed = wire_template::parse(text);
        EXPECT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), reason);
    }
}

}  // namespace
