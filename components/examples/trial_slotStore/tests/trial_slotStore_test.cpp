#include "components/examples/trial_slotStore/trial_slotStore.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/component_test.h"

namespace {

const texts kFailure{"HN 'result=fail'", "TP 'text=FAIL' '1' 'result'",
                     "TP 'colour.background=red' '1' 'result'",
                     "TP 'colour.text=white' '1' 'result'"};
const texts kCleared{"TP 'text=' '1' 'result'", "TP 'colour.background=' '1' 'result'",
                     "TP 'colour.text=' '1' 'result'"};
const texts kStopped{"IU 50", "ET 1"};

class TrialSlotStore : public component_test {
protected:
    TrialSlotStore() : component_test(ORVO_TRIAL_SLOTSTORE) {
        host.answerInstance("trial_infodriver", "50 0");
    }

    // Loads the test on device 50 and starts it; the token it wrote.
    std::string started() {
        load();
        parent("instance=trial_infodriver");
        forgetSent();
        parent("go");
        const texts commands = sent();
        EXPECT_EQ(commands.size(), 3u);
        EXPECT_EQ(commands[0], "IR 50 1 4096");
        EXPECT_EQ(commands[2], "ET 1 1000");
        const std::string& write = commands[1];
        EXPECT_EQ(write.rfind("IW 50 '", 0), 0u);
        const std::size_t end = write.find('\'', 7);
        EXPECT_EQ(write.substr(end), "' 1 0");
        return write.substr(7, end - 7);
    }
};

TEST_F(TrialSlotStore, OneEchoOfTheTokenPasses) {
    load();
    EXPECT_EQ(sent(), texts{"PS '1' 'trial_slotStore.orvo_ui'"});
    unload();
    const std::string token = started();
    EXPECT_FALSE(token.empty());
    revertive(50, 1, 0, token);
    const texts timed = sent();
    ASSERT_EQ(timed.size(), 1u);
    EXPECT_EQ(timed[0].rfind("HN 'log=time taken was ", 0), 0u);
    timer(1);
    EXPECT_EQ(sent(), (texts{"ET 1"} + kStopped +
                       texts{"HN 'result=ok'", "TP 'text=OK' '1' 'result'",
                             "TP 'colour.background=darkgreen' '1' 'result'",
                             "TP 'colour.text=white' '1' 'result'"}));
}

TEST_F(TrialSlotStore, MissingExtraOrForeignNotificationsFail) {
    struct run_case {
        const char* name;
        int echoes;             // of the token on slot 1
        const char* otherText;  // another text on slot 1, when not null
        bool onSlot2;
        texts logs;
    };
    const run_case cases[] = {
        {"none", 0, nullptr, false, {"HN 'log=*** Test FAIL *** - no expected revertives'"}},
        {"twice", 2, nullptr, false, {"HN 'log=*** Test FAIL *** - too many revertives'"}},
        {"slot 2", 1, nullptr, true, {"HN 'log=*** Test FAIL *** - unexpected revertives'"}},
        {"both",
         2,
         "12T",
         false,
         {"HN 'log=*** Test FAIL *** - too many revertives'",
          "HN 'log=*** Test FAIL *** - unexpected revertives'"}},
        {"other text", 1, "12T", false, {"HN 'log=*** Test FAIL *** - unexpected revertives'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string token = started();
        for (int i = 0; i < c.echoes; ++i) revertive(50, 1, 0, token);
        if (c.onSlot2) revertive(50, 2, 0, token);
        if (c.otherText != nullptr) revertive(50, 1, 0, c.otherText);
        const texts during = sent();
        if (c.otherText != nullptr) {
            EXPECT_EQ(during.back(), "HN 'log=Unexpected revertive: 50 1 12T'");
        }
        timer(1);
        EXPECT_EQ(sent(), texts{"ET 1"} + kStopped + c.logs + kFailure);
    }
}

TEST_F(TrialSlotStore, NoInstanceResetAndNotificationsOutsideARun) {
    load();
    forgetSent();
    parent("go");
    EXPECT_EQ(sent(), texts{"HN 'log=No instance set'"} + kFailure);
    parent("instance=nowhere");  // unknown: still no device
    parent("go");
    EXPECT_EQ(sent(), (texts{"ET 1"} + kCleared + texts{"SD 'nowhere'"} +
                       texts{"HN 'log=No instance set'"} + kFailure));
    parent("instance=trial_infodriver");
    forgetSent();
    revertive(50, 1, 0, "late");
    EXPECT_EQ(sent(), texts{"HN 'log=revertive received when test not running'"} + kFailure);
    parent("reset");
    EXPECT_EQ(sent(), kStopped + kCleared);
    const std::pair<const char*, const char*> answers[] = {
        {"return=all", "<null>"},
        {"return=description", "description=trial_slotStore test"},
        {"startSlot=4", "<null>"},
    };
    for (const auto& [text, answer] : answers) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parent(text), answer);
    }
    EXPECT_EQ(sent(), texts{});
}

}  // namespace
