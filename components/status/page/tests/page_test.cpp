#include "components/status/page/page.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "testing/loaded_component.h"
#include "testing/scripted_host.h"

namespace {

using texts = std::vector<std::string>;

constexpr const char* kInvalidWorkstation =
    "page: invalid workstation number passed to stationWatch/page script";

const texts kAlarm = {"TP 'stylesheet=enum_alarm' '1' '1'"};
const texts kAlarmWithCaption = {"TP 'stylesheet=enum_alarm' '1' '1'", "TP 'text=Studio' '1' '1'"};
const texts kOk = {"TP 'stylesheet=enum_ok' '1' '1'"};

// A page on a scripted host; the status infodriver "status" is device 50.
class Page : public ::testing::Test {
protected:
    Page() {
        host.answerInstance("status", "50 0");
        component = std::make_unique<loaded_component>(ORVO_PAGE, &host);
    }
    // Names the infodriver, sets the caption Studio, adds the workstations, and forgets the
    // commands that took.
    void watch(const std::vector<int>& workstations) {
        component->parent("instance=status");
        component->parent("text=Studio");
        for (const int workstation : workstations) {
            component->parent(("add=" + std::to_string(workstation)).c_str());
        }
        host.clearCommands();
    }

    scripted_host host;
    std::unique_ptr<loaded_component> component;
};

TEST_F(Page, ConstructionShowsThePanel) {
    EXPECT_EQ(host.commands(), texts{"PS '1' 'page.orvo_ui'"});
}

TEST_F(Page, ParametersAreAnsweredWithEmpty) {
    for (const char* text : {"instance=status", "text=Studio", "add=3", "return=all", "_events",
                             "_commands", "other"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(component->parent(text), std::nullopt);
    }
    EXPECT_EQ(host.commands(), (texts{"PS '1' 'page.orvo_ui'", "SD 'status'",
                                      "TP 'text=Studio' '1' '1'", "IR 50 3 3 'ADD'", "IP 50 3 3"}));
}

TEST_F(Page, AddWatchesOnlyValidWorkstations) {
    watch({});
    debug_capture debugLines;
    const struct {
        const char* text;
        texts commands;
    } cases[] = {
        {"add=3", {"IR 50 3 3 'ADD'", "IP 50 3 3"}},
        {"add=3", {"IR 50 3 3 'ADD'", "IP 50 3 3"}},  // again: registered again
        {"add=0", {}},
        {"add=", {}},
        {"add", {}},
        {"add=abc", {}},
        {"add=3x", {}},
        {"add=-2", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        host.clearCommands();
        debugLines.clear();
        component->parent(c.text);
        EXPECT_EQ(host.commands(), c.commands);
        EXPECT_EQ(debugLines.lines(), c.commands.empty() ? texts{kInvalidWorkstation} : texts{});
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
        component = std::make_unique<loaded_component>(ORVO_PAGE, &host);
        watch(scenario.workstations);
        for (const auto& step : scenario.steps) {
            SCOPED_TRACE(std::to_string(step.workstation) + "=" + step.slotText);
            host.clearCommands();
            component->revertive(50, step.workstation, 0, step.slotText);
            EXPECT_EQ(host.commands(), step.shown);
        }
    }
}

TEST_F(Page, AddingAgainKeepsTheSlotText) {
    watch({3, 5});
    component->revertive(50, 3, 0, "up");
    component->revertive(50, 5, 0, "up");
    component->parent("add=3");
    component->revertive(50, 5, 0, "");
    host.clearCommands();
    component->revertive(50, 5, 0, "up");  // 3 still counts as up
    EXPECT_EQ(host.commands(), kOk);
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        host.clearCommands();
        component->button("1", "ws_3", c.event);
        EXPECT_EQ(host.commands(), texts{c.sent});
    }
}

}  // namespace
