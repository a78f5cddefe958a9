#include "components/examples/trialRunner/trialRunner.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/win32/system_time.h"
#include "testing/component_test.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

// 2024-03-09 14:04:05.067 UTC, shown as local time without an offset.
constexpr int64_t kClock = 133544666450670000;
constexpr const char kStamp[] = "09/03/2024 14:04:05.067 ";

// The runner on a panel of two tests, test_a and test_b, with its log below a drive of its own.
class TrialRunner : public component_test {
protected:
    TrialRunner() : component_test(ORVO_TRIALRUNNER) {
        host.answerControlIds("1", "test_", "test_a,test_b");
        host.answerTextGet("1", "testName", "text", "text=slots");
        host.answerTextGet("1", "test_a", "description", "description=store one");
        host.answerTextGet("1", "test_b", "description", "description=query");
    }

    // The log's lines so far, without their timestamps; a line without one is kept whole.
    std::string logText() const {
        std::string text = folder.read("c/orvologs/trialRunner/trialRunner.log");
        std::string lines;
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (line.rfind(kStamp, 0) == 0) line.erase(0, sizeof kStamp - 1);
            lines += line + "\n";
            start = end + 2;
        }
        return lines;
    }

    void showTests() {
        load();
        EXPECT_EQ(parent("panel=runs.orvo_ui"), "<null>");
        forgetSent();
    }

    test_folder folder;
    scoped_env drives{"ORVO_DRIVES", folder.path().string()};
    scoped_env root{"QD_ROOT", nullptr};
    scoped_system_time clock{kClock};
};

TEST_F(TrialRunner, PanelResetsEveryTestAndGoRunsThemInOrder) {
    load();
    EXPECT_EQ(sent(), texts{});  // no panel of its own
    parent("panel=runs.orvo_ui");
    EXPECT_EQ(sent(), (texts{"PD '1'", "PS '1' 'runs.orvo_ui'", "XI '1' 'test_'",
                             "TP 'reset' '1' 'test_a'", "TP 'reset' '1' 'test_b'"}));
    press("1", "go");
    EXPECT_EQ(sent(), (texts{"TG '1' 'testName' 'text'", "TG '1' 'test_a' 'description'",
                             "TP 'go' '1' 'test_a'"}));
    press("1", "test_a", "log=step 1");
    EXPECT_EQ(sent(), texts{"TP 'add=test_a step 1' '1' 'log'"});
    press("1", "test_a", "result=ok");
    EXPECT_EQ(sent(), (texts{"TG '1' 'test_b' 'description'", "TP 'go' '1' 'test_b'"}));
    press("1", "test_b", "result=fail");
    EXPECT_EQ(sent(), texts{});  // the queue is empty

    // A reset stops the test started last and queues both again.
    press("1", "reset");
    EXPECT_EQ(sent(), (texts{"TP 'stop' '1' 'test_b'", "XI '1' 'test_'", "TP 'reset' '1' 'test_a'",
                             "TP 'reset' '1' 'test_b'"}));
    unload();
    EXPECT_EQ(logText(),
              "/*******************\\\n"
              "| Trial Runner Started |\n"
              "\\*******************/\n"
              "Running test: slots\n"
              "Starting test, test_a, store one\n"
              "\ttest_a, step 1\n"
              "\tResult:test_a, ok\n"
              "Starting test, test_b, query\n"
              "\tResult:test_b, fail\n"
              "Reset\n"
              "/--------------------\\\n"
              "| Trial Runner Shutdown |\n"
              "\\--------------------/\n");
}

TEST_F(TrialRunner, AfterStopAResultIsLoggedButStartsNothing) {
    showTests();
    press("1", "go");
    press("1", "stop");
    forgetSent();
    press("1", "test_a", "result=ok");
    EXPECT_EQ(sent(), texts{});  // test_a was not told to stop, and test_b waits
    press("1", "go");
    EXPECT_EQ(sent(), (texts{"TG '1' 'testName' 'text'", "TG '1' 'test_b' 'description'",
                             "TP 'go' '1' 'test_b'"}));
    EXPECT_NE(logText().find("Stop\n\tResult:test_a, ok\n"), std::string::npos);
}

TEST_F(TrialRunner, ReturnAndOtherParameters) {
    load();
    EXPECT_EQ(parent("return=all"), "panel=");
    parent("panel=runs.orvo_ui");
    forgetSent();
    const std::pair<const char*, const char*> cases[] = {
        {"return=all", "panel=runs.orvo_ui"},
        {"return=panel", "<null>"},
        {"go", "<null>"},
        {"other=1", "<null>"},
    };
    for (const auto& [text, answer] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parent(text), answer);
    }
    EXPECT_EQ(sent(), texts{});
    timer(3);
    revertive(50, 1, 0, "x");
    EXPECT_EQ(sent(), texts{"ET 3"});
}

TEST_F(TrialRunner, WithoutALogFileTheRunGoesOnAndSaysSoOnce) {
    folder.write("c/orvologs", "a file where the folder should be");
    showTests();
    press("1", "go");
    EXPECT_EQ(sent().back(), "TP 'go' '1' 'test_a'");
    int said = 0;
    for (const std::string& line : debugLines()) {
        if (line.find(
                "orvo_disklog: Can't open log file: c:\\orvologs\\trialRunner\\trialRunner.log") ==
            0) {
            ++said;
        }
    }
    EXPECT_EQ(said, 1);
}

}  // namespace
