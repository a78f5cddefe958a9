#include "host/core/command_interpreter.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"

namespace {

// Answers "OK" to every verb but THROW, whose handler throws what its argument says; the
// interpreter's barrier is what is under test, not any real host's verbs.
class throwing_host final : public command_interpreter {
protected:
    host_answer perform(const host_command& command) override {
        if (command.verb() != "THROW") return host_answer::textAnswer("OK");
        if (command.arg(0) == "std") throw std::runtime_error("no such panel");
        throw 42;
    }
};

TEST(CommandInterpreter, AHandlerThatThrowsIsAnsweredWithZeroAndOneLine) {
    struct throw_case {
        const char* text;
        const char* line;
    };
    const throw_case cases[] = {
        {"THROW std", "command_interpreter::execute \"THROW std\" threw: no such panel\n"},
        {"THROW other",
         "command_interpreter::execute \"THROW other\" threw something other than a "
         "std::exception\n"},
    };
    throwing_host host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        debug_capture debug;
        EXPECT_EQ(host.execute(c.text, kExecutePerform), 0);
        EXPECT_EQ(debug.lines(), std::vector<std::string>{c.line});
        // The host goes on: the next command is performed and answered as before.
        const intptr_t answer = host.execute("GT 1", kExecutePerform);
        ASSERT_NE(answer, 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(answer), "OK");
        host.execute(reinterpret_cast<const char*>(answer), kExecuteRelease);
        EXPECT_EQ(host.outstandingTexts(), 0u);
    }
}

// Answers ECHO with its argument, as a text of its own or as a view of the command text.
class echo_host final : public command_interpreter {
public:
    std::vector<const char*> badReleases;

protected:
    host_answer perform(const host_command& command) override {
        if (command.verb() == "VIEW") return host_answer::textOf(command.arg(0));
        return host_answer::textAnswer(std::string(command.arg(0)));
    }
    void badRelease(const char* text) override { badReleases.push_back(text); }
};

TEST(CommandInterpreter, EachTextAnswerIsACopyOfItsOwnUntilReleased) {
    echo_host host;
    const auto ask = [&host](const std::string& text) {
        return reinterpret_cast<const char*>(host.execute(text.c_str(), kExecutePerform));
    };
    const char* first = ask("ECHO 'first'");
    const char* second = ask("VIEW 'second'");
    const char* third = ask("ECHO 'third'");
    EXPECT_EQ(host.outstandingTexts(), 3u);
    // Released out of order; the others still read as they were answered.
    host.execute(second, kExecuteRelease);
    EXPECT_STREQ(first, "first");
    EXPECT_STREQ(third, "third");
    host.execute(first, kExecuteRelease);
    // Answers after releases, a longer one than any released block holds among them.
    const std::string longText(300, 'L');
    const char* shortAgain = ask("VIEW 's'");
    const char* longAgain = ask("ECHO '" + longText + "'");
    EXPECT_STREQ(shortAgain, "s");
    EXPECT_EQ(std::string(longAgain), longText);
    EXPECT_STREQ(third, "third");
    for (const char* text : {third, shortAgain, longAgain}) host.execute(text, kExecuteRelease);
    EXPECT_EQ(host.outstandingTexts(), 0u);
    // A text released twice is no answer of the host any more.
    host.execute(first, kExecuteRelease);
    EXPECT_EQ(host.badReleases, std::vector<const char*>{first});
}

}  // namespace
