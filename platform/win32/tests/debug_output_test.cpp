#include "platform/win32/debug_output.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

using texts = std::vector<std::string>;

TEST(DebugCapture, CollectsExactTextsAndIgnoresNull) {
    debug_capture capture;
    OutputDebugStringA("first line\n");
    OutputDebugStringA("no line end");
    OutputDebugStringA(nullptr);
    OutputDebugStringA("");
    OutputDebugStringA("  blanks kept \r\n");
    EXPECT_EQ(capture.lines(), (texts{"first line\n", "no line end", "", "  blanks kept \r\n"}));
}

TEST(DebugCapture, NestedCapturesRestoreThePreviousOne) {
    debug_capture outer;
    OutputDebugStringA("1");
    {
        debug_capture inner;
        OutputDebugStringA("2");
        {
            debug_capture innermost;
            OutputDebugStringA("3");
            EXPECT_EQ(innermost.lines(), texts{"3"});
        }
        OutputDebugStringA("4");
        EXPECT_EQ(inner.lines(), (texts{"2", "4"}));
    }
    OutputDebugStringA("5");
    EXPECT_EQ(outer.lines(), (texts{"1", "5"}));
}

TEST(DebugCapture, CollectsEveryTextFromManyThreads) {
    constexpr int kThreads = 4;
    constexpr int kTextsPerThread = 500;
    debug_capture capture;
    std::vector<std::thread> writers;
    for (int i = 0; i < kThreads; ++i) {
        writers.emplace_back([] {
            for (int n = 0; n < kTextsPerThread; ++n) OutputDebugStringA("web thread\n");
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(capture.lines(), texts(kThreads * kTextsPerThread, "web thread\n"));
}

TEST(DebugOutput, HandlerMayWriteDebugOutputAndReplaceItself) {
    scoped_env noSink("ORVO_DEBUG", nullptr);
    debug_capture outer;
    texts seen;
    setDebugOutputHandler([&seen](std::string_view text) {
        seen.emplace_back(text);
        if (text == "nested?") OutputDebugStringA("from the handler");
        // Replaced from inside the handler: must not wait for a lock the writer holds.
        if (text == "done") setDebugOutputHandler({});
    });
    OutputDebugStringA("nested?");
    OutputDebugStringA("done");
    OutputDebugStringA("after");
    EXPECT_EQ(seen, (texts{"nested?", "from the handler", "done"}));
    // The empty handler put the environment sink back, not the capture.
    EXPECT_TRUE(outer.lines().empty());
}

TEST(DebugOutput, FileSinkAppendsEachTextAsOneLine) {
    test_folder folder;
    folder.write("debug.log", "earlier\n");
    const std::string logPath = (folder.path() / "debug.log").string();
    {
        scoped_env sink("ORVO_DEBUG", logPath);
        OutputDebugStringA("one");
        OutputDebugStringA(nullptr);
        OutputDebugStringA("two\n");
    }
    {
        scoped_env noSink("ORVO_DEBUG", nullptr);
        OutputDebugStringA("nowhere\n");
    }
    EXPECT_EQ(folder.read("debug.log"), "earlier\none\ntwo\n");
}

TEST(DebugOutput, FileSinkCreatesTheFile) {
    test_folder folder;
    scoped_env sink("ORVO_DEBUG", (folder.path() / "new.log").string());
    OutputDebugStringA("line\n");
    EXPECT_EQ(folder.read("new.log"), "line\n");
}

TEST(DebugOutput, StderrSinkWritesEachTextAsOneLine) {
    scoped_env sink("ORVO_DEBUG", "stderr");
    testing::internal::CaptureStderr();
    OutputDebugStringA("a");
    OutputDebugStringA("b\n");
    OutputDebugStringA("c\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "a\nb\nc\r\n");
}

TEST(DebugOutput, IsOnOnlyWithAHandlerOrASink) {
    scoped_env noSink("ORVO_DEBUG", nullptr);
    EXPECT_FALSE(isDebugOutputOn());
    {
        debug_capture capture;
        EXPECT_TRUE(isDebugOutputOn());
    }
    EXPECT_FALSE(isDebugOutputOn());
    scoped_env emptySink("ORVO_DEBUG", "");
    EXPECT_FALSE(isDebugOutputOn());
    scoped_env sink("ORVO_DEBUG", "stderr");
    EXPECT_TRUE(isDebugOutputOn());
}

TEST(DebugOutput, InstalledHandlerTakesPrecedenceOverTheEnvironment) {
    test_folder folder;
    scoped_env sink("ORVO_DEBUG", (folder.path() / "debug.log").string());
    {
        debug_capture capture;
        OutputDebugStringA("captured");
        EXPECT_EQ(capture.lines(), texts{"captured"});
    }
    OutputDebugStringA("logged");
    EXPECT_EQ(folder.read("debug.log"), "logged\n");
}

}  // namespace
