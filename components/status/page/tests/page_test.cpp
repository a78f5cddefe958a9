#include "components/status/page/page.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/component_test.h"

namespace {

constexpr const char* kInvalidWorkstation =
    "page: invalid workstation number passed to stationWatch/page script";

const texts kAlarm = {"TP 'stylesheet=enum_alarm' '1' '1'"};
const texts kAlarmWithCaption = {"TP 'stylesheet=enum_alarm' '1' '1'", "TP 'text=Studio' '1' '1'"};
const texts kOk = {"TP 'stylesheet=enum_ok' '1' '1'"};

// The slot of workstation on infodriver "status" registered and polled.
texts watched(int workstation) {
    const std::string slot = std::to_string(workstation);
    return {"IR 50 " + slot + " " + slot + " 'ADD'", "IP 50 " + slot + " " + slot};
}

// A page on a scripted host; the status infodriver "status" is device 50.
class Page : public component_test {
protected:
    Page() : component_test(ORVO_PAGE) {
        host.answerInstance("status", "50 0");
        load();
    }
    // Names the infodriver, sets the caption Studio, adds the workstations, and forgets the
    // commands that took.
    void watch(const std::vector<int>& workstations) {
        parent("instance=status");
        parent("text=Studio");
        for (const int workstation : workstations) parent("add=" + std::to_string(workstation));
        forgetSent();
    }
};

TEST_F(Page, ConstructionShowsThePanel) { EXPECT_EQ(sent(), texts{"PS '1' 'page.orvo_ui'"}); }

TEST_F(Page, ParametersAreAnsweredWithEmpty) {
    for (const char* text : {"instance=status", "text=Studio", "add=3", "return=all", "_events",
                             "_commands", "other"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parent(text), "<null>");
    }
    texts expected = {"PS '1' 'page.orvo_ui'", "SD 'status'", "TP 'text=Studio' '1' '1'"};
    const texts slot = watched(3);
    expected.insert(expected.end(), slot.begin(), slot.end());
    EXPECT_EQ(sent(), expected);
}

TEST_F(Page, AddWatchesOnlyValidWorkstations) {
    watch({});
    const struct {
        const char* text;
        texts commands;
    } cases[] = {
        {"add=3", watched(3)}, {"add=3", watched(3)},  // again: registered again
        {"add=0", {}},         {"add=", {}},          {"add", {}},
        {"add=abc", {}},       {"add=3x", {}},        {"add=-2", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        forgetDebug();
        parent(c.text);
        EXPECT_EQ(sent(), c.commands);
        EXPECT_EQ(debugLines(), c.commands.empty() ? texts{kInvalidWorkstation} : texts{});
    }
}

struct revertive_step {
    int workstation;
    const char* slotText;
    texts shown;
};

TEST_F(Page, SummaryShowsAlarmWhileAnyWorkstationIsDown) {
    const struct {
        const char* name;
        std::vector<int> workstations;
        std::vector<revertive_step> steps;
    } scenarios[] = {
        {"one goes down and comes back",
         {3, 5, 7},
         {
             {5, "", kAlarmWithCaption},
             {3, "up", {}},
             {7, "up", {}},
             {5, "up", kOk},
             {3, "up again", {}},
             {9, "", {}},  // not on the page
             {7, "", kAlarmWithCaption},
             {7, "", {}},
             {3, "", {}},
             {3, "up", {}},
             {7, "up", kOk},
         }},
        {"a fresh page waits for every workstation",
         {3, 5, 7},
         {
             {3, "up", kAlarm},
             {5, "up", {}},
             {7, "up", kOk},
         }},
        {"one workstation", {4}, {{4, "up", kOk}, {4, "up", {}}, {4, "", kAlarmWithCaption}}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        load();
        watch(scenario.workstations);
        for (const auto& step : scenario.steps) {
            SCOPED_TRACE(std::to_string(step.workstation) + "=" + step.slotText);
            revertive(50, step.workstation, 0, step.slotText);
            EXPECT_EQ(sent(), step.shown);
        }
    }
}

TEST_F(Page, AddingAgainKeepsTheSlotText) {
    watch({3, 5});
    revertive(50, 3, 0, "up");
    revertive(50, 5, 0, "up");
    parent("add=3");
    revertive(50, 5, 0, "");
    forgetSent();
    revertive(50, 5, 0, "up");  // 3 still counts as up
    EXPECT_EQ(sent(), kOk);
}

TEST_F(Page, EventsGoOnToTheParent) {
    const struct {
        const char* event;
        const char* sent;
    } cases[] = {
        {"log=Already running", "HN 'log=Already running'"},
        {"clicked", "HN 'clicked='"},
        {"selected.3=x=y", "HN 'selected=x=y'"},
    };
    forgetSent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        press("1", "ws_3", c.event);
        EXPECT_EQ(sent(), texts{c.sent});
    }
}

}  // namespace
