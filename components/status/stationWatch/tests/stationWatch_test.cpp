#include "components/status/stationWatch/stationWatch.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "platform/win32/tick_count.h"
#include "testing/loaded_component.h"
#include "testing/scripted_host.h"
#include "testing/test_system_folder.h"

namespace {

using texts = std::vector<std::string>;

texts operator+(texts first, const texts& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const texts kReset = {
    "TP 'text=' '1' 'lastUpdated'",
    "TP 'text=' '1' 'name'",
    "TP 'stylesheet=default' '1' '1'",
    "TP 'text=' '1' '1'",
    "TP 'stylesheet=background_discrete' '1' 'lastUpdated'",
};

texts shownOk(int age) {
    return {"TP 'stylesheet=enum_ok' '1' '1'", "TP 'text=Ok' '1' '1'",
            "TP 'text=Last updated < " + std::to_string(age) + " seconds ago' '1' 'lastUpdated'",
            "ET 1 10000"};
}

const texts kShownAlarm = {
    "TP 'stylesheet=enum_alarm' '1' '1'",
    "TP 'text=Alarm' '1' '1'",
};
const texts kAgeCleared = {
    "TP 'text=' '1' 'lastUpdated'",
    "TP 'stylesheet=background_discrete' '1' 'lastUpdated'",
    "ET 1",
};

// The component on a scripted host, with workstation 12 named "Gallery A" in a configuration
// folder of the test's own, the status infodriver "status" on device 50, and the clock held.
class StationWatch : public ::testing::Test {
protected:
    StationWatch() {
        folder.write("workstations.xml",
                     R"(<workstations><workstation id="12" name="Gallery A"/></workstations>)");
        host.answerInstance("status", "50 0");
    }

    void load() { component = std::make_unique<loaded_component>(ORVO_STATIONWATCH, &host); }
    // Loads the component watching workstation 12 and forgets the commands that took.
    void loadWatching() {
        load();
        component->parent("instance=status");
        component->parent("workstation=12");
        host.clearCommands();
    }
    // The commands of one timer tick that shows age in style.
    static texts tick(int age, const std::string& style) {
        return {
            "TP 'text=Last updated < " + std::to_string(age) + " seconds ago' '1' 'lastUpdated'",
            "TP 'stylesheet=" + style + "' '1' 'lastUpdated'", "IP 50 12 12"};
    }

    test_system_folder folder;
    scoped_tick_count clock{1000000};
    scripted_host host;
    std::unique_ptr<loaded_component> component;
};

TEST_F(StationWatch, ConstructionShowsThePanel) {
    load();
    EXPECT_EQ(host.commands(), (texts{"PS '1' 'p1.orvo_ui'", "ES 1"}));
}

TEST_F(StationWatch, ParametersShowTheWorkstationAndWatchItsSlot) {
    const struct {
        std::vector<const char*> parentTexts;
        texts afterLast;
    } cases[] = {
        {{"instance=status", "workstation=12"},
         kReset + texts{"TP 'text=12' '1' 'number'", "TP 'text=Gallery A' '1' 'name'",
                        "SD 'status'", "IR 50 12 12", "IP 50 12 12"}},
        {{"workstation=14", "instance=status"},
         kReset + texts{"TP 'text=14' '1' 'number'", "TP 'text=Workstation 14' '1' 'name'",
                        "SD 'status'", "IR 50 14 14", "IP 50 14 14"}},
        {{"workstation=12", "instance=unknown"},
         kReset + texts{"TP 'text=12' '1' 'number'", "TP 'text=Gallery A' '1' 'name'",
                        "SD 'unknown'", "TP 'text=No workstation|status infodriver' '1' 'name'"}},
        {{"workstation=12"}, kReset + texts{"TP 'text=12' '1' 'number'"}},
        {{"instance=status", "workstation=0"}, kReset + texts{"TP 'text=0' '1' 'number'"}},
        {{"instance=status", "workstation=abc"}, kReset + texts{"TP 'text=0' '1' 'number'"}},
        {{"instance=status", "workstation=-3"}, kReset + texts{"TP 'text=-3' '1' 'number'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parentTexts.back());
        load();
        for (const char* text : c.parentTexts) {
            host.clearCommands();
            EXPECT_EQ(component->parent(text), std::nullopt);
        }
        EXPECT_EQ(host.commands(), c.afterLast);
        component.reset();
    }
}

TEST_F(StationWatch, ReturnAnswersTheWorkstation) {
    load();
    EXPECT_EQ(component->parent("return=all"), "workstation=0");
    component->parent("workstation=12");
    EXPECT_EQ(component->parent("return"), "workstation=12");
    EXPECT_EQ(component->parent("_events"), std::nullopt);
    EXPECT_EQ(component->parent("_commands"), std::nullopt);
}

TEST_F(StationWatch, TimerShowsTheAgeAndWarnsPastSeventySeconds) {
    const struct {
        uint32_t changedAt;
        uint32_t elapsedMs;
        int age;
        const char* style;
    } cases[] = {
        {1000000, 0, 10, "background_discrete"},
        {1000000, 9999, 19, "background_discrete"},
        {1000000, 60999, 70, "background_discrete"},
        {1000000, 61000, 71, "enum_warning"},
        {1000000, 65000, 75, "enum_warning"},
        {1000000, 3600000, 3610, "enum_warning"},
        {0xFFFFF000u, 0x2000u, 18, "background_discrete"},  // across the tick's wrap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        clock.set(c.changedAt);
        loadWatching();
        component->revertive(50, 12, 0, "alive");
        EXPECT_EQ(host.commands(), shownOk(10));

        host.clearCommands();
        clock.advance(c.elapsedMs);
        component->timer(1);
        EXPECT_EQ(host.commands(), tick(c.age, c.style));
        component.reset();
    }
}

TEST_F(StationWatch, OnlyAChangedTextRestartsTheAge) {
    loadWatching();
    component->revertive(50, 12, 0, "alive 1");
    clock.advance(30000);
    host.clearCommands();
    component->revertive(50, 12, 0, "alive 1");  // the same text again, as a poll answers it
    EXPECT_EQ(host.commands(), texts{"ET 1 10000"});

    clock.advance(35000);
    host.clearCommands();
    component->timer(1);
    EXPECT_EQ(host.commands(), tick(75, "enum_warning"));

    host.clearCommands();
    component->revertive(50, 12, 0, "alive 2");
    component->timer(1);
    EXPECT_EQ(host.commands(), texts{"ET 1 10000"} + tick(10, "background_discrete"));
}

TEST_F(StationWatch, EmptySlotShowsAlarmUntilTextReturns) {
    loadWatching();
    component->revertive(50, 12, 0, "alive");
    host.clearCommands();

    component->revertive(50, 12, 0, "");
    EXPECT_EQ(host.commands(), kShownAlarm + kAgeCleared);
    host.clearCommands();
    component->revertive(50, 12, 0, "");
    EXPECT_EQ(host.commands(), kAgeCleared);

    host.clearCommands();
    component->timer(1);  // a tick already on its way
    EXPECT_EQ(host.commands(), (texts{"TP 'text=Never' '1' 'lastUpdated'", "IP 50 12 12"}));

    clock.advance(5000);
    host.clearCommands();
    component->revertive(50, 12, 0, "alive");  // the text it had before the alarm counts as new
    EXPECT_EQ(host.commands(), shownOk(10));
}

TEST_F(StationWatch, AnySlotReportsTheStatus) {
    const struct {
        const char* slotText;
        texts shown;
    } cases[] = {
        {"starting", {"TP 'text=Wait...' '1' '1'"}},
        {"starting up", shownOk(10)},
        {"", kShownAlarm + kAgeCleared},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slotText);
        loadWatching();
        component->revertive(51, 3, 0, c.slotText);
        EXPECT_EQ(host.commands(), c.shown);
        component.reset();
    }
}

TEST(StationWatchConfiguration, MissingNamesGiveTheNumberedName) {
    test_system_folder folder;
    debug_capture debugLines;
    scripted_host host;
    host.answerInstance("status", "50 0");
    loaded_component component(ORVO_STATIONWATCH, &host);
    component.parent("instance=status");
    host.clearCommands();
    component.parent("workstation=12");
    EXPECT_EQ(host.commands(),
              kReset + (texts{"TP 'text=12' '1' 'number'", "TP 'text=Workstation 12' '1' 'name'",
                              "SD 'status'", "IR 50 12 12", "IP 50 12 12"}));
    EXPECT_TRUE(debugLines.lines().empty());
}

}  // namespace
