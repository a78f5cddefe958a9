// child_process.h: a program a test starts beside itself (a peer on the desktop bus, orvo-client,
// orvo-desktop), with what it prints coming back through one pipe. It is killed when it goes, so
// a failed test leaves nothing running.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

class child_process final {
public:
    enum class captured { output, output_and_errors };
    // Its standard input: the test's own, or a pipe that stays open, without a line, until
    // closeInput.
    enum class input { inherited, piped };

    // Starts arguments[0] (found on PATH when it has no '/') with the rest as its arguments and
    // the test's environment; its standard output (and standard error, for output_and_errors)
    // comes back here. A program that cannot be started has pid -1 and prints nothing.
    explicit child_process(std::vector<std::string> arguments,
                           captured streams = captured::output_and_errors,
                           input in = input::inherited);
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    pid_t pid() const { return m_pid; }

    // Writes text and a line end to a piped standard input.
    void writeLine(const std::string& text);
    // Ends a piped standard input: the program reads its end.
    void closeInput();

    // Everything it printed so far, without waiting.
    const std::string& output();
    // The next line it prints, without its line end; empty when it ends or says nothing for ten
    // seconds (a guard against a hang, not a measure of speed).
    std::string readLine();
    // Its exit status once it has ended (128 + the signal when a signal ended it); nothing while
    // it runs.
    std::optional<int> exitStatus();

private:
    bool readAvailable();

    pid_t m_pid = -1;
    int m_output = -1;
    int m_input = -1;
    std::string m_text;
    size_t m_lineStart = 0;
    std::optional<int> m_status;
};
