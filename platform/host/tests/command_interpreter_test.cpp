#include "platform/host/command_interpreter.h"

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

}  // namespace
