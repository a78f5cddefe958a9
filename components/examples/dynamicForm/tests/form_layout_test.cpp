#include "components/examples/dynamicForm/form_layout.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string nested(int depth) {
    return "{\"buttons\":[]," + std::string("\"a\":") + [&] {
        std::string text;
        for (int level = 0; level < depth; ++level) text += "{\"a\":";
        text += "1";
        for (int level = 0; level < depth; ++level) text += "}";
        return text;
    }() + "}";
}

TEST(FormLayout, NestingIsLimitedWithoutRecursingFurther) {
    EXPECT_TRUE(form_layout::read(nested(form_layout::kMaxDepth - 4)).has_value());
    EXPECT_FALSE(form_layout::read(nested(form_layout::kMaxDepth + 1)).has_value());
    // Far past the limit the reader stops at the limit instead of overflowing the stack.
    EXPECT_FALSE(form_layout::read(std::string(1000000, '[')).has_value());
    EXPECT_FALSE(form_layout::read(nested(200000)).has_value());
}

TEST(FormLayout, ReadsTheElementsInOrderValidOrNot) {
    const std::optional<form_layout> layout =
        form_layout::read(R"({"buttons":[{"name":"b","class":"button","x":1,"y":2,"w":3,"h":4},)"
                          R"({"name":"b","class":"button","w":0,"h":4}],"buttons2":[]})");
    ASSERT_TRUE(layout.has_value());
    ASSERT_EQ(layout->controls().size(), 2u);
    const form_control& first = layout->controls()[0];
    EXPECT_EQ(first.name, "b");
    EXPECT_EQ(first.className, "button");
    EXPECT_EQ((std::array{first.x, first.y, first.width, first.height}), (std::array{1, 2, 3, 4}));
    EXPECT_TRUE(first.isValid);
    EXPECT_FALSE(layout->controls()[1].isValid);
    EXPECT_FALSE(form_layout::read("[]").has_value());
}

}  // namespace
