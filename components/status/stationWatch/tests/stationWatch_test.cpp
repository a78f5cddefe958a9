#include "components/status/stationWatch/stationWatch.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/tick_count.h"
#include "testing/component_test.h"
#include "testing/test_system_folder.h"

namespace {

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

// A workstation shown with its number and name, and its slot of infodriver "status" watched.
texts watching(int workstation, const std::string& name) {
    const std::string number = std::to_string(workstation);
    return kReset + texts{"TP 'text=" + number + "' '1' 'number'",
                          "TP 'text=" + name + "' '1' 'name'", "SD 'status'",
                          "IR 50 " + number + " " + number, "IP 50 " + number + " " + number};
}

// The component on a scripted host, with workstation 12 named "Gallery A" in a configuration
// folder of the test's own, the status infodriver "status" on device 50, and the clock held.
class StationWatch : public component_test {
protected:
    StationWatch() : component_test(ORVO_STATIONWATCH) {
        folder.write("workstations.xml",
                     R"(<workstations><workstation id="12" name="Gallery A"/></workstations>)");
        host.answerInstance("status", "50 0");
    }

    // Loads the component watching workstation 12 and forgets the commands that took.
    void loadWatching() {
        load();
        parent("instance=status");
        parent("workstation=12");
        forgetSent();
    }
    // The commands of one timer tick that shows age in style.
    static texts tick(int age, const std::string& style) {
        return {
            "TP 'text=Last updated < " + std::to_string(age) + " seconds ago' '1' 'lastUpdated'",
            "TP 'stylesheet=" + style + "' '1' 'lastUpdated'", "IP 50 12 12"};
    }

    test_system_folder folder;
    scoped_tick_count clock{1000000};
};

TEST_F(StationWatch, ConstructionShowsThePanel) {
    load();
    EXPECT_EQ(sent(), (texts{"PS '1' 'p1.orvo_ui'", "ES 1"}));
}

TEST_F(StationWatch, ParametersShowTheWorkstationAndWatchItsSlot) {
    const struct {
        std::vector<const char*> parentTexts;
        texts afterLast;
    } cases[] = {
        {{"instance=status", "workstation=12"}, watching(12, "Gallery A")},
        {{"workstation=14", "instance=status"}, watching(14, "Workstation 14")},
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
            forgetSent();
            EXPECT_EQ(parent(text), "<null>");
        }
        EXPECT_EQ(sent(), c.afterLast);
        unload();
    }
}

TEST_F(StationWatch, ReturnAnswersTheWorkstation) {
    load();
    EXPECT_EQ(parent("return=all"), "workstation=0");
    parent("workstation=12");
    EXPECT_EQ(parent("return"), "workstation=12");
    EXPECT_EQ(parent("_events"), "<null>");
    EXPECT_EQ(parent("_commands"), "<null>");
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
        revertive(50, 12, 0, "alive");
        EXPECT_EQ(sent(), shownOk(10));

        clock.advance(c.elapsedMs);
        timer(1);
        EXPECT_EQ(sent(), tick(c.age, c.style));
        unload();
    }
}

TEST_F(StationWatch, OnlyAChangedTextRestartsTheAge) {
    loadWatching();
    revertive(50, 12, 0, "alive 1");
    clock.advance(30000);
    forgetSent();
    revertive(50, 12, 0, "alive 1");  // the same text again, as a poll answers it
    EXPECT_EQ(sent(), texts{"ET 1 10000"});

    clock.advance(35000);
    timer(1);
    EXPECT_EQ(sent(), tick(75, "enum_warning"));

    revertive(50, 12, 0, "alive 2");
    timer(1);
    EXPECT_EQ(sent(), texts{"ET 1 10000"} + tick(10, "background_discrete"));
}

TEST_F(StationWatch, EmptySlotShowsAlarmUntilTextReturns) {
    loadWatching();
    revertive(50, 12, 0, "alive");
    forgetSent();

    revertive(50, 12, 0, "");
    EXPECT_EQ(sent(), kShownAlarm + kAgeCleared);
    revertive(50, 12, 0, "");
    EXPECT_EQ(sent(), kAgeCleared);

    timer(1);  // a tick already on its way
    EXPECT_EQ(sent(), (texts{"TP 'text=Never' '1' 'lastUpdated'", "IP 50 12 12"}));

    clock.advance(5000);
    revertive(50, 12, 0, "alive");  // the text it had before the alarm counts as new
    EXPECT_EQ(sent(), shownOk(10));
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
        revertive(51, 3, 0, c.slotText);
        EXPECT_EQ(sent(), c.shown);
        unload();
    }
}

// The component on a scripted host whose configuration folder has no workstation names.
class StationWatchConfiguration : public component_test {
protected:
    StationWatchConfiguration() : component_test(ORVO_STATIONWATCH) {
        host.answerInstance("status", "50 0");
        load();
    }

    test_system_folder folder;
};

TEST_F(StationWatchConfiguration, MissingNamesGiveTheNumberedName) {
    parent("instance=status");
    forgetSent();
    parent("workstation=12");
    EXPECT_EQ(sent(), watching(12, "Workstation 12"));
    EXPECT_TRUE(debugLines().empty());
}

}  // namespace
