#include "components/examples/trial_slotStoreMany/trial_slotStoreMany.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/system_time.h"
#include "testing/component_test.h"

namespace {

const texts kFailure{"HN 'result=fail'", "TP 'text=FAIL' '1' 'result'",
                     "TP 'colour.background=red' '1' 'result'",
                     "TP 'colour.text=white' '1' 'result'"};
const texts kCleared{"TP 'text=' '1' 'result'", "TP 'colour.background=' '1' 'result'",
                     "TP 'colour.text=' '1' 'result'"};
const texts kStopped{"IU 50", "ET 1"};

// The test on device 50, slots 1 to 3, texts of four characters, on a clock that stands still.
class TrialSlotStoreMany : public component_test {
protected:
    TrialSlotStoreMany() : component_test(ORVO_TRIAL_SLOTSTOREMANY) {
        host.answerInstance("trial_infodriver", "50 0");
    }

    void configure(int messageSize = 4) {
        load();
        parent("instance=trial_infodriver");
        parent("messageSize=" + std::to_string(messageSize));
        parent("startSlot=1");
        parent("endSlot=3");
        forgetSent();
    }

    // Starts a run; the text written to each slot, in the order written.
    std::vector<std::string> started() {
        parent("go");
        const texts commands = sent();
        EXPECT_EQ(commands.size(), 6u);
        EXPECT_EQ(commands[0], "TP 'text=Running...' '1' 'result'");
        EXPECT_EQ(commands[1], "IR 50 1 4096");
        EXPECT_EQ(commands.back(), "ET 1 30000");
        std::vector<std::string> written;
        for (int slot = 1; slot <= 3; ++slot) {
            const std::string& write = commands[static_cast<std::size_t>(slot) + 1];
            const std::string tail = "' " + std::to_string(slot) + " 0";
            EXPECT_EQ(write.rfind("IW 50 '", 0), 0u);
            EXPECT_EQ(write.substr(write.size() - tail.size()), tail);
            written.push_back(write.substr(7, write.size() - 7 - tail.size()));
        }
        return written;
    }

    scoped_system_time clock{133544666450670000};
};

TEST_F(TrialSlotStoreMany, EveryTextComingBackOncePasses) {
    configure();
    const std::vector<std::string> written = started();
    for (const std::string& text : written) EXPECT_EQ(text.size(), 4u);
    clock.advanceMs(25);
    revertive(51, 1, 0, "another device is ignored");
    revertive(50, 1, 0, written[0]);
    revertive(50, 2, 0, written[1]);
    EXPECT_EQ(sent(), texts{});
    revertive(50, 3, 0, written[2]);
    EXPECT_EQ(sent(), (texts{"HN 'log=Got 3 good reveritives in 25ms'", "ET 1", "ET 1 1000"}));
    timer(1);
    EXPECT_EQ(sent(), (texts{"ET 1"} + kStopped +
                       texts{"HN 'log=3 good revertives received'", "HN 'result=ok'",
                             "TP 'text=OK 25ms' '1' 'result'",
                             "TP 'colour.background=darkgreen' '1' 'result'",
                             "TP 'colour.text=white' '1' 'result'"}));
}

TEST_F(TrialSlotStoreMany, MissingWrongOrRepeatedNotificationsFail) {
    struct run_case {
        const char* name;
        std::vector<int> slots;  // echoed with their own texts, in this order
        bool wrongFirst;         // slot 1 comes back with another text
        texts logs;
    };
    const run_case cases[] = {
        {"none",
         {},
         false,
         {"HN 'log=*** Test FAIL *** - no expected revertives'",
          "HN 'log=*** Test FAIL *** - too few/many revertives (0 received)'"}},
        {"slot 3 missing",
         {1, 2},
         false,
         {"HN 'log=*** Test FAIL *** - too few/many revertives (2 received)'"}},
        {"slot 2 twice",
         {1, 2, 2, 3},
         false,
         {"HN 'log=*** Test FAIL *** - unexpected revertives (1)'"}},
        {"slot 1 wrong",
         {2, 3},
         true,
         {"HN 'log=*** Test FAIL *** - too few/many revertives (2 received)'",
          "HN 'log=*** Test FAIL *** - bad revertives (1)'"}},
    };
    configure();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parent("reset");
        forgetSent();
        const std::vector<std::string> written = started();
        if (c.wrongFirst) {
            revertive(50, 1, 0, "nope");
            EXPECT_EQ(sent(), texts{"HN 'log=Expected \"" + written[0] + "\", but got \"nope\"'"});
        }
        for (int slot : c.slots) {
            revertive(50, slot, 0, written[static_cast<std::size_t>(slot) - 1]);
        }
        forgetSent();
        timer(1);
        EXPECT_EQ(sent(), texts{"ET 1"} + kStopped + c.logs + kFailure);
    }
}

TEST_F(TrialSlotStoreMany, RandomTextsHoldNoQuoteOrPercent) {
    std::srand(7);
    configure(255);  // the longest text a slot carries
    for (const std::string& text : started()) {
        ASSERT_EQ(text.size(), 255u);
        for (char c : text) {
            ASSERT_GE(c, ' ');
            ASSERT_LE(c, '~');
            ASSERT_NE(c, '\'');
            ASSERT_NE(c, '%');
        }
        EXPECT_NE(text.find('&'), std::string::npos);
        EXPECT_NE(text.find('('), std::string::npos);
        EXPECT_NE(text.find('~'), std::string::npos);
    }
}

// Parent numbers at the ends of the int range: the range is clipped to the slots a device holds
// and the text to what one slot carries, so a go writes a bounded number of bounded texts.
TEST_F(TrialSlotStoreMany, NumbersBeyondTheDeviceAndTheSlotTextAreClipped) {
    struct clip_case {
        const char* setting;
        texts commands;
    };
    const clip_case cases[] = {
        {"endSlot=2147483647",
         {"HN 'log=endSlot 2147483647 clipped to 65536'", "TP 'text=65536' '1' 'end'"}},
        {"startSlot=-2147483648",
         {"HN 'log=startSlot -2147483648 clipped to 1'", "TP 'text=1' '1' 'start'"}},
        {"startSlot=65534", {"TP 'text=65534' '1' 'start'"}},
        {"messageSize=300000000",
         {"HN 'log=messageSize 300000000 clipped to 255'", "TP 'text=255' '1' 'size'"}},
        {"messageSize=-2147483648",
         {"HN 'log=messageSize -2147483648 clipped to 0'", "TP 'text=0' '1' 'size'"}},
        {"messageSize=2147483647",
         {"HN 'log=messageSize 2147483647 clipped to 255'", "TP 'text=255' '1' 'size'"}},
    };
    load();
    parent("instance=trial_infodriver");
    forgetSent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        parent(c.setting);
        ASSERT_EQ(sent(), c.commands);  // unclipped, the go below would not end
    }
    parent("go");
    const texts commands = sent();
    ASSERT_EQ(commands.size(), 2u + 3u + 1u);
    for (int slot = 65534; slot <= 65536; ++slot) {
        SCOPED_TRACE(slot);
        const std::string& write = commands[static_cast<std::size_t>(slot - 65534) + 2];
        const std::string tail = "' " + std::to_string(slot) + " 0";
        EXPECT_EQ(write.rfind("IW 50 '", 0), 0u);
        EXPECT_EQ(write.size(), 7u + 255u + tail.size());
        EXPECT_EQ(write.substr(write.size() - tail.size()), tail);
    }
}

TEST_F(TrialSlotStoreMany, SettingsStartsAndNotificationsOutsideARun) {
    load();
    forgetSent();
    const std::pair<std::string, texts> settings[] = {
        {"messageSize=8", {"TP 'text=8' '1' 'size'"}},
        {"startSlot=5", {"TP 'text=5' '1' 'start'"}},
        {"endSlot=9", {"TP 'text=9' '1' 'end'"}},
        {"shouldFail=2", {"TP 'text=Yes' '1' 'shouldfail'"}},
        {"maxIndex=100", {}},
        {"other=1", {}},
    };
    for (const auto& [text, commands] : settings) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parent(text), "<null>");
        EXPECT_EQ(sent(), commands);
    }
    EXPECT_EQ(parent("return=all"),
              "maxIndex=100\nmessageSize=8\nstartSlot=5\nendSlot=9\nshouldFail=1");
    EXPECT_EQ(parent("return=description"), "description=trial_slotStoreMany start=5 end=9 size8");
    EXPECT_EQ(parent("return=other"), "<null>");
    parent("shouldFail=0");
    EXPECT_EQ(sent(), texts{"TP 'text=No' '1' 'shouldfail'"});

    parent("go");
    EXPECT_EQ(sent(), texts{"HN 'log=No instance set'"} + kFailure);
    parent("instance=trial_infodriver");
    EXPECT_EQ(sent(), (texts{"ET 1"} + kCleared + texts{"SD 'trial_infodriver'"}));
    revertive(50, 5, 0, "x");
    EXPECT_EQ(sent(), texts{"HN 'log=revertive received when test not running'"} + kFailure);
    parent("go");
    EXPECT_EQ(sent().size(), 2u + 5u + 1u);
    parent("go");
    EXPECT_EQ(sent(), texts{"HN 'log=Already running'"});
    // The panel's go button starts afresh.
    press("1", "go");
    const texts again = sent();
    ASSERT_GE(again.size(), 8u);
    EXPECT_EQ(texts(again.begin(), again.begin() + 7), kStopped + kStopped + kCleared);
    EXPECT_EQ(again[7], "TP 'text=Running...' '1' 'result'");
}

}  // namespace
