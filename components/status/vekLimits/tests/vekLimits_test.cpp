#include "components/status/vekLimits/vekLimits.h"

#include <string>

#include <gtest/gtest.h>

#include "protocol/vek_messages.h"
#include "testing/component_test.h"
#include "testing/fake_vek_server.h"

namespace {

texts shown(const std::string& control, const std::string& text) {
    return {"TP 'text=" + text + "' '1' '" + control + "'"};
}

const texts kPanelShown{"PS '1' 'vekLimits.orvo_ui'", "ES 1"};

class VekLimits : public component_test {
protected:
    VekLimits() : component_test(ORVO_VEKLIMITS) {}
};

TEST_F(VekLimits, WithoutAServerSaysSo) {
    load();
    EXPECT_EQ(sent(), kPanelShown + shown("maxDevices", "No") + shown("maxIndexes", "VEK") +
                          shown("maxSources", "Connection") + shown("maxDatabases", "") +
                          shown("maxString", ""));
}

TEST_F(VekLimits, ShowsTheServersLimitsAndDetaches) {
    fake_vek_server server;
    // No database count and no text limit: the client's defaults are shown.
    server.limits = {
        {VEKM_GET_MAX_DEVICES, 1000}, {VEKM_GET_MAX_SLOTS, 4096}, {VEKM_GET_MAX_SOURCES, 64}};
    load();
    EXPECT_EQ(sent(), kPanelShown + shown("maxDevices", "1000") + shown("maxIndexes", "4096") +
                          shown("maxSources", "64") + shown("maxDatabases", "10") +
                          shown("maxString", "256"));
    ASSERT_GE(server.plain.size(), 2u);
    const auto& last = server.plain.back();
    EXPECT_EQ(last.message, VEKM_UNREGISTER);
    EXPECT_EQ(last.wParam, reinterpret_cast<WPARAM>(server.lastClient()));

    server.limits[VEKM_GET_MAX_DEVICES] = 5;  // not asked again
    press("1", "2");
    EXPECT_EQ(sent(), shown("4", "you pressed|control 2"));
}

TEST_F(VekLimits, TemplateParameters) {
    const std::pair<const char*, const char*> cases[] = {
        {"return=all", "myParam="},     {"myParam=blue", "<null>"},
        {"return=all", "myParam=blue"}, {"return=myParam", "myParam=blue"},
        {"return=instance", "<null>"},  {"instance=net_link", "<null>"},
        {"_events", "notify=*"},        {"_commands", "myParam=[value]"},
        {"other=1", "<null>"},
    };
    load();
    forgetSent();
    for (const auto& [text, answer] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parent(text), answer);
    }
    EXPECT_EQ(sent(), texts{});
}

}  // namespace
