#include "components/router/take/take.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/component_test.h"

namespace {

constexpr int kRouter = 12;
constexpr int kLockDevice = 30;

// A take button on router rtr_main (device 12) with lock infodriver rtr_lock (device 30).
class Take : public component_test {
protected:
    Take() : component_test(ORVO_TAKE) {
        host.answerInstance("rtr_main", "12 0");
        host.answerInstance("rtr_lock", "30 0");
        host.answerName(kRouter, 1, 5, "MON|5");
        host.answerName(kRouter, 1, 6, "MON 6");
        host.answerName(kRouter, 1, 9, "---");
        host.answerName(kRouter, 0, 12, "CAM|12");
        host.answerName(kRouter, 0, 13, "---");
        load();
    }

    void useRouterAndLock() {
        parent("instance=rtr_main");
        parent("lock_instance=rtr_lock");
    }
    // The last CE or CD the button sent for control; false when it sent neither.
    bool isEnabled(const std::string& control) const {
        const std::string suffix = " '1' '" + control + "'";
        for (auto it = host.commands().rbegin(); it != host.commands().rend(); ++it) {
            if (*it == "CE" + suffix) return true;
            if (*it == "CD" + suffix) return false;
        }
        return false;
    }
};

TEST_F(Take, StartsWithItsPanelAndBothButtonsDisabled) {
    EXPECT_EQ(host.commands(),
              (texts{"PS '1' 'p1.orvo_ui'", "ES 1", "CD '1' 'take'", "CD '1' 'undo'"}));
}

TEST_F(Take, DestPresetWatchesOnlyItsLockSlotAndShowsNameAndNumber) {
    useRouterAndLock();
    host.clearCommands();
    parent("dest=5");
    EXPECT_EQ(host.commands(),
              (texts{"IR 30 5 5", "IP 30 5 5", "RN 12 1 5", "TP 'text=MON 5' '1' 'dest'",
                     "TP 'stylesheet=dest_selected' '1' 'dest'",
                     "TP 'text=Dest|5' '1' 'preset_dest'", "CD '1' 'take'", "CD '1' 'undo'"}));
}

TEST_F(Take, PresetsShowNamesNumbersAndStyles) {
    struct preset_case {
        const char* text;
        const char* control;
        const char* name;
        const char* stylesheet;
        const char* number;
    };
    const preset_case cases[] = {
        {"dest=6", "dest", "MON 6", "dest_selected", "Dest|6"},
        {"dest=9", "dest", "", "dest_deselected", "Dest|9"},  // "---" names nothing
        {"dest=0", "dest", "", "dest_selected", "Dest|-"},    // no name at all is not "---"
        {"dest=-4", "dest", "", "dest_selected", "Dest|-"},
        {"source=12", "source", "CAM 12", "source_selected", "Source|12"},
        {"source=13", "source", "", "source_deselected", "Source|13"},
        {"source=0", "source", "", "source_selected", "Source|-"},
    };
    useRouterAndLock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        parent(c.text);
        const std::string control = c.control;
        EXPECT_EQ(host.property("1", control, "text"), c.name);
        EXPECT_EQ(host.property("1", control, "stylesheet"), c.stylesheet);
        EXPECT_EQ(host.property("1", "preset_" + control, "text"), c.number);
    }
}

TEST_F(Take, WithoutALockDeviceADestWatchesNothing) {
    parent("instance=rtr_main");
    host.clearCommands();
    parent("dest=5");
    EXPECT_EQ(host.commands().front(), "RN 12 1 5");
}

TEST_F(Take, TakeIsArmedOnlyWithDestSourceAndAClearLock) {
    struct arming_case {
        const char* step;
        bool takeEnabled;
    };
    const arming_case cases[] = {
        {"source=12", false},  // the dest is still -1
        {"dest=5", true},     {"source=0", false},
        {"source=13", true},  // a "---" source still counts as set
        {"dest=0", false},    {"dest=5", true},
    };
    useRouterAndLock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        parent(c.step);
        EXPECT_EQ(isEnabled("take"), c.takeEnabled);
    }
}

TEST_F(Take, LockSlotBlocksTheTakeWhileItReadsAsANumberOtherThanZero) {
    struct lock_case {
        const char* slot;
        bool takeEnabled;
    };
    const lock_case cases[] = {
        {"1", false}, {"2", false}, {" 7", false}, {"1abc", false},        {"-1", false},
        {"0", true},  {"", true},   {"abc", true}, {"99999999999", false},  // beyond int: still a
                                                                            // lock, not zero
    };
    useRouterAndLock();
    parent("dest=5");
    parent("source=12");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        revertive(kLockDevice, 5, 0, c.slot);
        EXPECT_EQ(isEnabled("take"), c.takeEnabled);
        EXPECT_FALSE(isEnabled("undo"));
    }
}

TEST_F(Take, OnlyTheLockSlotOfTheCurrentDestCounts) {
    useRouterAndLock();
    parent("dest=5");
    parent("source=12");
    host.clearCommands();
    revertive(kLockDevice, 6, 0, "1");  // another destination
    revertive(kRouter, 5, 0, "1");      // the router, not the lock device
    EXPECT_TRUE(host.commands().empty());

    revertive(kLockDevice, 5, 0, "1");
    parent("dest=6");  // the lock stays until the new destination's slot answers
    EXPECT_FALSE(isEnabled("take"));
    revertive(kLockDevice, 6, 0, "0");
    EXPECT_TRUE(isEnabled("take"));
}

TEST_F(Take, WithoutALockInstanceNothingBlocksTheTake) {
    parent("instance=rtr_main");
    parent("dest=5");
    parent("source=12");
    revertive(0, 5, 0, "1");
    EXPECT_TRUE(isEnabled("take"));
}

TEST_F(Take, PressesReportTakesAndUndos) {
    useRouterAndLock();
    parent("dest=5");
    parent("source=12");
    host.clearCommands();
    press("1", "take", "released");
    press("1", "take", "released");
    press("1", "undo", "released");
    EXPECT_EQ(host.commands(), (texts{"HN 'take.5=12'", "CE '1' 'take'", "CE '1' 'undo'",
                                      "HN 'take.5=12'", "CE '1' 'take'", "CE '1' 'undo'",
                                      "HN 'undo=5'", "CE '1' 'take'", "CD '1' 'undo'"}));

    host.clearCommands();
    press("1", "other", "released");
    EXPECT_TRUE(host.commands().empty());
}

TEST_F(Take, NewDestClearsTheUndoAndNewSourceKeepsIt) {
    useRouterAndLock();
    parent("dest=5");
    parent("source=12");
    press("1", "take", "released");
    parent("source=13");
    EXPECT_TRUE(isEnabled("undo"));
    parent("dest=5");  // even the same destination
    EXPECT_FALSE(isEnabled("undo"));
    EXPECT_TRUE(isEnabled("take"));
}

TEST_F(Take, AnswersItsVocabulary) {
    struct answer_case {
        const char* text;
        const char* answer;
    };
    const answer_case cases[] = {
        {"return=all", "lock_instance="},
        {"lock_instance=rtr_lock", "<null>"},
        {"return=all", "lock_instance=rtr_lock"},
        {"_events", "take\nundo"},
        {"_commands", "dest=<dest index>\nsource=<source index>"},
        {"unknown=1", "<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parent(c.text), c.answer);
    }
}

}  // namespace
