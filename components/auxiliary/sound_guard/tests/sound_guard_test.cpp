#include "components/auxiliary/sound_guard/sound_guard.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/component_test.h"

namespace {

// The panel shown, with the button disabled until a destination is known.
const texts kPanelShown = {"CD '1' 'button'", "PS '1' 'main.orvo_ui'", "CD '1' 'button'"};
// A destination whose lock state has not been reported yet.
const texts kUnknownLock = {"CE '1' 'button'", "TP 'statesheet=enum_unknown' '1' 'button'"};

// Audio instance audio_a has base device 100 and lock instance lock_a base device 200, so index
// 8197 (device offset 2, index 5) reads the audio type from device 102 and locks on device 202.
class SoundGuard : public component_test {
protected:
    SoundGuard() : component_test(ORVO_SOUND_GUARD) {
        host.answerInstance("audio_a", "100 0");
        host.answerInstance("lock_a", "200 0");
        load();
    }

    // Sets both instances and then the destination, whose database-7 text is type; forgets
    // everything sent before the index.
    void selectDestination(const char* type, const std::string& index = "8197") {
        if (type != nullptr) host.answerName(102, 7, 5, type);
        parent("instance=audio_a");
        parent("lock_instance=lock_a");
        forget();
        parent("index=" + index);
    }
    void forget() {
        forgetSent();
        forgetDebug();
    }
    void pressButton() { press("1", "button", "button=released"); }
    std::string statesheet() const { return host.property("1", "button", "statesheet"); }
};

TEST_F(SoundGuard, ShowsItsPanelDisabled) { EXPECT_EQ(sent(), kPanelShown); }

TEST_F(SoundGuard, AudioTypeDecidesTheChannelsRegistered) {
    struct type_case {
        const char* type;  // null: the host has no entry
        texts registered;
    };
    const type_case cases[] = {
        {nullptr, {}},  // first, before any case gives the host an entry
        {"Mono", {"IR 202 5 5", "IP 202 5 5"}},
        {"L", {"IR 202 5 6", "IP 202 5 5", "IP 202 6 6"}},
        {"7", {"IR 202 5 6", "IP 202 5 5", "IP 202 6 6"}},
        {"1", {"IR 202 5 10", "IP 202 5 10"}},
        {"R", {}},
        {"8", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type == nullptr ? "<no entry>" : c.type);
        load();
        selectDestination(c.type);
        const texts shown = c.registered.empty() ? texts{"CD '1' 'button'"} : kUnknownLock;
        EXPECT_EQ(sent(), texts{"RN 102 7 5"} + c.registered + shown);
        EXPECT_EQ(debugLines(),
                  texts{"sound_guard::parentCallback m_deviceLock(202) m_index(5) m_device(102) "});
    }
}

TEST_F(SoundGuard, IndexCarriesTheDeviceOffset) {
    struct index_case {
        const char* index;
        const char* line;
        const char* read;
    };
    const index_case cases[] = {
        {"8197", "sound_guard::parentCallback m_deviceLock(202) m_index(5) m_device(102) ",
         "RN 102 7 5"},
        {"5", "sound_guard::parentCallback m_deviceLock(200) m_index(5) m_device(100) ",
         "RN 100 7 5"},
        {"4096", "sound_guard::parentCallback m_deviceLock(201) m_index(0) m_device(101) ",
         "RN 101 7 0"},
        {"-4101", "sound_guard::parentCallback m_deviceLock(199) m_index(-5) m_device(99) ",
         "RN 99 7 -5"},
        {"abc", "sound_guard::parentCallback m_deviceLock(200) m_index(0) m_device(100) ",
         "RN 100 7 0"},
        // An empty index keeps the last destination and reads it again.
        {"", "sound_guard::parentCallback m_deviceLock(200) m_index(0) m_device(100) ",
         "RN 100 7 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        selectDestination(nullptr, c.index);
        EXPECT_EQ(debugLines(), texts{c.line});
        EXPECT_EQ(sent().front(), c.read);
    }
}

TEST_F(SoundGuard, DeviceNumbersPastTheIntRangeNameNoDevice) {
    struct overflow_case {
        const char* base;  // the SD answer of both instances
        const char* index;
        const char* line;
        texts commands;
    };
    const overflow_case cases[] = {
        {"2147483647 0", "8197",
         "sound_guard::parentCallback m_deviceLock(0) m_index(5) m_device(0) ",
         texts{"RN 0 7 5"} + kUnknownLock},
        {"-2147483648 0",
         "-8197",
         "sound_guard::parentCallback m_deviceLock(0) m_index(-5) m_device(0) ",
         {"RN 0 7 -5", "CD '1' 'button'"}},
    };
    host.answerName(0, 7, 5, "M");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        host.answerInstance("audio_huge", c.base);
        host.answerInstance("lock_huge", c.base);
        parent("instance=audio_huge");
        parent("lock_instance=lock_huge");
        forget();
        parent(std::string("index=") + c.index);
        EXPECT_EQ(debugLines(), texts{c.line});
        // No lock slot is registered, and a press writes none.
        EXPECT_EQ(sent(), c.commands);
        forget();
        pressButton();
        EXPECT_TRUE(sent().empty());
    }
}

TEST_F(SoundGuard, ReturnReportsLockInstanceAndIndexWithinTheDevice) {
    EXPECT_EQ(parent("return=all"), "lock_instance=\nindex=0");
    selectDestination("L");
    EXPECT_EQ(parent("return=all"), "lock_instance=lock_a\nindex=5");
    EXPECT_EQ(parent("_events"), "<null>");
    EXPECT_EQ(parent("_commands"), "<null>");
}

TEST_F(SoundGuard, AnyChannelNotReportedUnlockedShowsLocked) {
    struct lock_case {
        const char* name;
        std::vector<std::pair<int, const char*>> slots;  // slot and text, in arrival order
        const char* statesheet;
    };
    const lock_case cases[] = {
        {"one of two reported unlocked", {{5, "0"}}, "dest_locked"},
        {"both unlocked", {{5, "0"}, {6, "0"}}, "dest_unlocked"},
        {"second locked", {{5, "0"}, {6, "1"}}, "dest_locked"},
        {"lock then unlock", {{5, "1"}, {6, "0"}, {5, "0"}}, "dest_unlocked"},
        {"other slots leave the channels as they are",
         {{5, "0"}, {6, "0"}, {7, "1"}},
         "dest_unlocked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectDestination("L");
        for (const auto& [slot, text] : c.slots) revertive(202, slot, 0, text);
        EXPECT_EQ(statesheet(), c.statesheet);
    }
}

TEST_F(SoundGuard, RevertiveRecomputesTheButtonFromEveryChannel) {
    selectDestination("L");
    forget();
    revertive(202, 5, 0, "0");
    EXPECT_EQ(sent(), (texts{"CE '1' 'button'", "TP 'statesheet=dest_locked' '1' 'button'"}));
    EXPECT_EQ(debugLines(), (texts{"sound_guard::revertiveCallback 202 5 0", "checking....5 0",
                                   "checking....6 -1"}));

    // Slots of other devices do not count.
    forget();
    revertive(200, 6, 0, "0");
    revertive(102, 6, 0, "0");
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(debugLines().empty());
}

TEST_F(SoundGuard, PressWritesTheOppositeStateToEveryChannel) {
    struct press_case {
        const char* name;
        const char* type;
        std::vector<std::pair<int, const char*>> slots;
        texts written;
    };
    const press_case cases[] = {
        {"unknown surround locks",
         "1",
         {},
         {"IW 202 '1' 5 0", "IW 202 '1' 6 0", "IW 202 '1' 7 0", "IW 202 '1' 8 0", "IW 202 '1' 9 0",
          "IW 202 '1' 10 0"}},
        {"unlocked mono locks", "M", {{5, "0"}}, {"IW 202 '1' 5 0"}},
        {"locked stereo unlocks", "L", {{5, "0"}, {6, "1"}}, {"IW 202 '0' 5 0", "IW 202 '0' 6 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectDestination(c.type);
        for (const auto& [slot, text] : c.slots) revertive(202, slot, 0, text);
        forget();
        pressButton();
        // The display waits for the slots to report back.
        EXPECT_EQ(sent(), c.written);
    }
}

TEST_F(SoundGuard, NewDestinationStartsUnknownAndAPressLocksIt) {
    selectDestination("L");
    revertive(202, 5, 0, "1");
    revertive(202, 6, 0, "1");
    ASSERT_EQ(statesheet(), "dest_locked");
    host.answerName(102, 7, 9, "M");
    parent("index=8201");
    forget();
    pressButton();
    EXPECT_EQ(sent(), texts{"IW 202 '1' 9 0"});
}

TEST_F(SoundGuard, WithoutALockDeviceTheButtonStaysUnknownAndWritesNothing) {
    host.answerName(2, 7, 5, "L");
    parent("instance=");
    parent("lock_instance=lock_unknown");  // the host cannot resolve it
    parent("index=8197");
    EXPECT_EQ(sent(), (kPanelShown + texts{"SD 'lock_unknown'", "RN 2 7 5"} + kUnknownLock));
    // The device offset 2 is no lock device of its own.
    EXPECT_EQ(debugLines(),
              texts{"sound_guard::parentCallback m_deviceLock(0) m_index(5) m_device(2) "});
    forget();
    pressButton();
    revertive(2, 5, 0, "1");
    EXPECT_TRUE(sent().empty());
}

TEST_F(SoundGuard, InstancesTakeEffectAtTheNextIndex) {
    host.answerName(2, 7, 5, "M");
    host.answerName(102, 7, 5, "M");
    parent("index=8197");
    forget();
    parent("instance=audio_a");
    parent("lock_instance=lock_a");
    pressButton();
    EXPECT_EQ(sent(), (texts{"SD 'audio_a'", "SD 'lock_a'"}));
    forget();
    parent("index=8197");
    EXPECT_EQ(sent(), (texts{"RN 102 7 5", "IR 202 5 5", "IP 202 5 5"} + kUnknownLock));
}

TEST_F(SoundGuard, DestinationWithoutAnIndexIsDisabledWhenItsSlotReports) {
    host.answerName(101, 7, 0, "M");
    selectDestination(nullptr, "4096");  // device offset 1, index 0
    forget();
    revertive(201, 0, 0, "0");
    EXPECT_EQ(debugLines(),
              (texts{"sound_guard::revertiveCallback 201 0 0", "no dest set - disabling button"}));
    EXPECT_EQ(sent(), texts{"CD '1' 'button'"});
    forget();
    pressButton();
    EXPECT_TRUE(sent().empty());
}

TEST_F(SoundGuard, UnknownTypeStaysDisabledWhenAnEarlierSlotReports) {
    selectDestination("M");
    host.answerName(102, 7, 5, "R");
    parent("index=8197");
    forget();
    revertive(202, 5, 0, "0");  // the earlier registration still reports
    EXPECT_EQ(sent(), texts{"CD '1' 'button'"});
    forget();
    pressButton();
    EXPECT_TRUE(sent().empty());
}

}  // namespace
