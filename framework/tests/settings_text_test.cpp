#include "framework/settings_text.h"

#include <gtest/gtest.h>

namespace {

struct settings_case {
    settings_text settings;
    const char* expected;
    const char* terminated;
};

TEST(SettingsText, JoinsNameValueEntries) {
    const settings_case cases[] = {
        {settings_text(), "", ""},
        {settings_text().add("lock_instance", "rtr_lock"), "lock_instance=rtr_lock",
         "lock_instance=rtr_lock\n"},
        {settings_text().add("database", 3).add("sort", 0).add("remove_begins", ""),
         "database=3\nsort=0\nremove_begins=", "database=3\nsort=0\nremove_begins=\n"},
        {settings_text().add("index", -12), "index=-12", "index=-12\n"},
        // Taken as it is: no marker is filled in and no separator inside the value is escaped.
        {settings_text().add("getSettings", "instance=a.b,%1"), "getSettings=instance=a.b,%1",
         "getSettings=instance=a.b,%1\n"},
        {settings_text(',').add("instance", "rtr").add("dest_index", 5),
         "instance=rtr,dest_index=5", "instance=rtr,dest_index=5,"},
        {settings_text().add("", ""), "=", "=\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.settings.text().str(), c.expected);
        EXPECT_EQ(c.settings.terminatedText().str(), c.terminated);
    }
}

}  // namespace
