#include "platform/win32/name_value.h"

#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace {

struct name_value_case {
    std::string_view text;
    std::optional<std::pair<std::string_view, std::string_view>> split;
};

// The first '=' splits; a value may hold more, and either side may be empty.
const name_value_case kCases[] = {
    {"name=value", std::pair{"name", "value"}},
    {"a=b=c", std::pair{"a", "b=c"}},
    {"=value", std::pair{"", "value"}},
    {"name=", std::pair{"name", ""}},
    {"no equals", std::nullopt},
    {"", std::nullopt},
};

TEST(NameValue, SplitsAtTheFirstEquals) {
    for (const name_value_case& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::optional<name_value> split = splitNameValue(c.text);
        ASSERT_EQ(split.has_value(), c.split.has_value());
        if (!split) continue;
        EXPECT_EQ(split->name, c.split->first);
        EXPECT_EQ(split->value, c.split->second);
    }
}

}  // namespace
