#include "testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

child_process::child_process(std::vector<std::string> arguments, captured streams, input in) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    int inputFds[2] = {-1, -1};
    if (in == input::piped && ::pipe2(inputFds, O_CLOEXEC) != 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in == input::piped) posix_spawn_file_actions_adddup2(&actions, inputFds[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (streams == captured::output_and_errors) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    }
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (in == input::piped) {
        ::close(inputFds[0]);
        m_input = inputFds[1];
    }
    m_output = pipeFds[0];
    ::fcntl(m_output, F_SETFL, O_NONBLOCK);
}

child_process::~child_process() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_output >= 0) ::close(m_output);
    closeInput();
}

void child_process::writeLine(const std::string& text) {
    const std::string line = text + '\n';
    size_t written = 0;
    while (m_input >= 0 && written < line.size()) {
        const ssize_t put = ::write(m_input, line.data() + written, line.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        written += static_cast<size_t>(put);
    }
}

void child_process::closeInput() {
    if (m_input >= 0) ::close(m_input);
    m_input = -1;
}

bool child_process::readAvailable() {
    char buffer[512];
    ssize_t got = 0;
    bool any = false;
    while ((got = ::read(m_output, buffer, sizeof buffer)) > 0) {
        m_text.append(buffer, static_cast<size_t>(got));
        any = true;
    }
    return any;
}

const std::string& child_process::output() {
    if (m_output >= 0) readAvailable();
    return m_text;
}

std::string child_process::readLine() {
    while (true) {
        const size_t end = m_text.find('\n', m_lineStart);
        if (end != std::string::npos) {
            std::string line = m_text.substr(m_lineStart, end - m_lineStart);
            m_lineStart = end + 1;
            return line;
        }
        pollfd readable{m_output, POLLIN, 0};
        if (m_output < 0 || ::poll(&readable, 1, 10000) != 1 || !readAvailable()) return {};
    }
}

std::optional<int> child_process::exitStatus() {
    if (m_status) return m_status;
    int status = 0;
    if (m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return m_status;
}
