#include "components/examples/trial_slotQuery/trial_slotQuery.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/win32/system_time.h"
#include "protocol/vek_messages.h"
#include "testing/component_test.h"
#include "testing/fake_vek_server.h"

namespace {

using namespace std::string_literals;

const texts kFailure{"HN 'result=fail'", "TP 'text=FAIL' '1' 'result'",
                     "TP 'colour.background=red' '1' 'result'",
                     "TP 'colour.text=white' '1' 'result'"};
texts cleared(const std::string& text) {
    return {"TP 'text=" + text + "' '1' 'result'", "TP 'colour.background=' '1' 'result'",
            "TP 'colour.text=' '1' 'result'"};
}
const texts kStopped = texts{"IU 50", "ET 1", "ET 2"} + cleared("Interrupted");
const texts kReset = kStopped + cleared("") + texts{"TP 'value=0' '1' 'progress'"};
const texts kStarted{"TP 'text=Running...' '1' 'result'", "IR 50 1 4096", "IP 50 1 3", "ET 1 30000",
                     "ET 2 200"};

// The test on device 50, slots 1 to 3, on a clock that stands still.
class TrialSlotQuery : public component_test {
protected:
    TrialSlotQuery() : component_test(ORVO_TRIAL_SLOTQUERY) {
        host.answerInstance("trial_infodriver", "50 0");
    }

    void configure() {
        load();
        parent("instance=trial_infodriver");
        parent("startSlot=1");
        parent("endSlot=3");
        forgetSent();
    }

    scoped_system_time clock{133544666450670000};
};

TEST_F(TrialSlotQuery, EverySlotAnsweringPassesEvenWithExtras) {
    fake_vek_server server;
    configure();
    parent("go");
    EXPECT_EQ(sent(), kStopped + kReset + kStarted);
    // The comms server was asked to poll the device, and the client went again.
    bool polled = false;
    for (const auto& message : server.plain) {
        if (message.message == VEKM_POLL_DEVICE && message.wParam == 50) polled = true;
    }
    EXPECT_TRUE(polled);
    EXPECT_EQ(server.plain.back().message, VEKM_UNREGISTER);

    clock.advanceMs(40);
    revertive(50, 1, 0, "a");
    revertive(50, 1, 0, "a again");
    revertive(50, 4, 0, "outside the range");
    revertive(51, 2, 0, "another device");
    revertive(50, 2, 0, "b");
    timer(2);
    EXPECT_EQ(sent(), texts{"TP 'value=2' '1' 'progress'"});
    EXPECT_EQ(debugLines().back(), "value: 2");
    revertive(50, 3, 0, "c");
    EXPECT_EQ(sent(), (texts{"HN 'log=Got 3 good reveritives in 40ms'", "ET 1", "ET 1 1000"}));
    timer(1);
    EXPECT_EQ(sent(), (texts{"ET 1"} + kStopped +
                       texts{"HN 'log=3 good revertives received'", "HN 'result=ok'",
                             "TP 'text=OK 40ms' '1' 'result'",
                             "TP 'colour.background=darkgreen' '1' 'result'",
                             "TP 'colour.text=white' '1' 'result'"}));
}

TEST_F(TrialSlotQuery, MissingSlotsFail) {
    struct run_case {
        const char* name;
        std::vector<int> slots;
        texts logs;
    };
    const run_case cases[] = {
        {"none",
         {},
         {"HN 'log=*** Test FAIL *** - no expected revertives'",
          "HN 'log=*** Test FAIL *** - too few/many revertives (0 received)'"}},
        {"slot 2 missing",
         {1, 3, 3, 0},
         {"HN 'log=*** Test FAIL *** - too few/many revertives (2 received)'",
          "HN 'log=*** Test FAIL *** - unexpected revertives (2)'"}},
    };
    configure();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parent("go");  // without a comms server: the poll goes to the host only
        EXPECT_EQ(sent(), kStopped + kReset + kStarted);
        for (int slot : c.slots) revertive(50, slot, 0, "x");
        timer(1);
        EXPECT_EQ(sent(), texts{"ET 1"} + kStopped + c.logs + kFailure);
    }
}

// Parent numbers at the ends of the int range are clipped to the slots a device holds, so the
// expected count neither overflows nor asks for more slots than there are.
TEST_F(TrialSlotQuery, SlotNumbersBeyondTheDeviceAreClipped) {
    struct clip_case {
        const char* start;
        const char* end;
        texts commands;
        const char* poll;
    };
    const clip_case cases[] = {
        {"1",
         "2147483647",
         {"TP 'text=1' '1' 'start'", "HN 'log=endSlot 2147483647 clipped to 65536'",
          "TP 'text=65536' '1' 'end'", "TP 'left=0' '1' 'progress'",
          "TP 'right=65536' '1' 'progress'"},
         "IP 50 1 65536"},
        {"-2147483648",
         "3",
         {"HN 'log=startSlot -2147483648 clipped to 1'", "TP 'text=1' '1' 'start'",
          "TP 'text=3' '1' 'end'", "TP 'left=0' '1' 'progress'", "TP 'right=3' '1' 'progress'"},
         "IP 50 1 3"},
        {"2147483647",
         "-2147483648",
         {"HN 'log=startSlot 2147483647 clipped to 65536'", "TP 'text=65536' '1' 'start'",
          "HN 'log=endSlot -2147483648 clipped to 1'", "TP 'text=1' '1' 'end'",
          "TP 'left=0' '1' 'progress'", "TP 'right=-65534' '1' 'progress'"},
         "IP 50 65536 1"},
    };
    load();
    parent("instance=trial_infodriver");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start + std::string(" ") + c.end);
        forgetSent();
        parent("startSlot="s + c.start);
        parent("endSlot="s + c.end);
        EXPECT_EQ(sent(), c.commands);
        parent("go");
        const texts started = sent();
        ASSERT_GE(started.size(), 3u);
        EXPECT_EQ(started[started.size() - 3], c.poll);
        revertive(50, 1, 0, "x");
        timer(1);
    }
}

TEST_F(TrialSlotQuery, SettingsStartsAndNotificationsOutsideARun) {
    load();
    forgetSent();
    const std::pair<std::string, texts> settings[] = {
        {"startSlot=5", {"TP 'text=5' '1' 'start'"}},
        {"endSlot=9",
         {"TP 'text=9' '1' 'end'", "TP 'left=0' '1' 'progress'", "TP 'right=5' '1' 'progress'"}},
        {"shouldFail=1", {"TP 'text=Yes' '1' 'shouldfail'"}},
        {"maxIndex=64", {}},
        {"messageSize=3", {}},
    };
    for (const auto& [text, commands] : settings) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parent(text), "<null>");
        EXPECT_EQ(sent(), commands);
    }
    EXPECT_EQ(parent("return=all"), "startSlot=5\nendSlot=9\nmaxIndex=64\nshouldFail=1");
    EXPECT_EQ(parent("return=description"), "description=trial_slotQuery start=5 end=9");

    parent("go");
    const texts noDevice = texts{"ET 1", "ET 2"} + cleared("Interrupted");
    EXPECT_EQ(sent(), noDevice + noDevice + cleared("") + texts{"TP 'value=0' '1' 'progress'"} +
                          texts{"HN 'log=No instance set'"} + kFailure);
    parent("instance=trial_infodriver");
    forgetSent();
    revertive(50, 5, 0, "x");
    EXPECT_EQ(sent(), texts{"HN 'log=revertive received when test not running'"} + kFailure);
    press("1", "go");
    EXPECT_EQ(sent().back(), "ET 2 200");
    parent("stop");
    EXPECT_EQ(sent(), kStopped);
}

}  // namespace
