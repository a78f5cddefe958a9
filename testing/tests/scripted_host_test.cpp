#include "testing/scripted_host.h"

#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"

namespace {

const char* textOf(intptr_t answer) { return reinterpret_cast<const char*>(answer); }

TEST(ScriptedHost, LogsEveryCommandInOrder) {
    scripted_host host;
    host.execute("PS '1' 'p1.orvo_ui'", kExecutePerform);
    host.execute("ES 1", kExecutePerform);
    host.execute("TP 'unclosed", kExecutePerform);
    EXPECT_EQ(host.commands(),
              (std::vector<std::string>{"PS '1' 'p1.orvo_ui'", "ES 1", "TP 'unclosed"}));
}

TEST(ScriptedHost, UnreadableCommandIsAnsweredWithZeroAndOneDebugLine) {
    scripted_host host;
    debug_capture capture;
    EXPECT_EQ(host.execute("SD 'unclosed", kExecutePerform), 0);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{
                                   "command_interpreter::execute cannot read \"SD 'unclosed\"\n"});
}

TEST(ScriptedHost, AnswersFromItsTables) {
    scripted_host host;
    host.answerInstance("it's", "27 100");
    host.answerIndex(12, 0, "CAM 1", 5);
    host.answerNavigate("main", true);
    host.failVerb("PD");

    const intptr_t instance = host.execute("SD 'it''s'", kExecutePerform);
    ASSERT_NE(instance, 0);
    EXPECT_STREQ(textOf(instance), "27 100");
    host.execute(textOf(instance), kExecuteRelease);

    EXPECT_EQ(host.execute("SD 'other'", kExecutePerform), 0);
    EXPECT_EQ(host.execute("RI 12 0 'CAM 1'", kExecutePerform), 5);
    EXPECT_EQ(host.execute("RI 12 0 'CAM 2'", kExecutePerform), 0);
    EXPECT_NE(host.execute("NIA 'main'", kExecutePerform), 0);
    EXPECT_EQ(host.execute("NIA 'other'", kExecutePerform), 0);
    EXPECT_NE(host.execute("PS '1' 'p.orvo_ui'", kExecutePerform), 0);
    EXPECT_EQ(host.execute("PD '1'", kExecutePerform), 0);
    EXPECT_EQ(host.execute("RN 12 0 1", kExecutePerform), 0);
}

TEST(ScriptedHost, TextGetReadsWhatTextPutSet) {
    scripted_host host;
    host.execute("TP 'colour.background=red' '1' 'btn'", kExecutePerform);
    host.execute("TP 'Hello' '1' 'btn'", kExecutePerform);
    EXPECT_EQ(host.property("1", "btn", "colour.background"), "red");
    EXPECT_EQ(host.property("1", "btn", "text"), "Hello");

    const intptr_t answer = host.execute("TG '1' 'btn' 'text'", kExecutePerform);
    ASSERT_NE(answer, 0);
    EXPECT_STREQ(textOf(answer), "text=Hello");
    host.execute(textOf(answer), kExecuteRelease);
    EXPECT_EQ(host.execute("TG '1' 'btn' 'caption'", kExecutePerform), 0);
}

TEST(ScriptedHost, ReleasingTwiceFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            scripted_host host;
            host.answerInstance("a", "1 0");
            const intptr_t answer = host.execute("SD 'a'", kExecutePerform);
            host.execute(textOf(answer), kExecuteRelease);
            host.execute(textOf(answer), kExecuteRelease);
        },
        "released a text the host does not own");
}

TEST(ScriptedHost, ReleasingAForeignTextFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            scripted_host host;
            host.execute("not an answer", kExecuteRelease);
        },
        "released a text the host does not own");
}

TEST(ScriptedHost, AnAnswerNeverReleasedFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            scripted_host host;
            host.answerInstance("a", "1 0");
            host.execute("SD 'a'", kExecutePerform);
        },
        "1 text answer(s) were never released");
}

TEST(ScriptedHost, NullReleasesAreLegalAndCounted) {
    scripted_host host;
    host.execute(nullptr, kExecuteRelease);
    EXPECT_EQ(host.nullReleases(), 1);
    EXPECT_EQ(host.execute(nullptr, kExecutePerform), 0);
    EXPECT_TRUE(host.commands().empty());
}

}  // namespace
