#include "framework/event_text.h"

#include <gtest/gtest.h>

#include "orvo/orvo_host_abi.h"

namespace {

struct event_case {
    event_text event;
    const char* expected;
};

TEST(EventText, BuildsCommandSubsAndValue) {
    const event_case cases[] = {
        {event_text("take").addSub(5).setValue(12), "take.5=12"},
        {event_text("undo").setValue(5), "undo=5"},
        {event_text("selected").addSub("rtr_main").setValue(7), "selected.rtr_main=7"},
        {event_text("index").setValue(-1), "index=-1"},
        {event_text("route").addSub("a").addSub(2).setValue("on"), "route.a.2=on"},
        {event_text("take"), "take"},                                // no value, no '='
        {event_text("paste").setValue(""), "paste="},                // an empty value keeps its '='
        {event_text("paste").setValue("a=b.c%1"), "paste=a=b.c%1"},  // taken as it is
        {event_text("paste").setValue("%1").setValue("last"), "paste=last"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.event.text().str(), c.expected);
    }
}

// The parent decodes the event with parsedMessage: a value holding separators and markers comes
// back whole.
TEST(EventText, ValueSurvivesTheParentsDecoding) {
    const orvo_string text = event_text("take").addSub("rtr").addSub(5).setValue("x=y.z%1").text();
    const parsedMessage message(text.c_str());
    EXPECT_STREQ(message.command, "take");
    ASSERT_EQ(message.subCount, 2);
    EXPECT_STREQ(message.subs[0], "rtr");
    EXPECT_STREQ(message.subs[1], "5");
    EXPECT_TRUE(message.hasValue);
    EXPECT_STREQ(message.value, "x=y.z%1");
}

}  // namespace
