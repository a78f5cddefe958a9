#include "host/core/component_watchdog.h"

#include <unistd.h>  // for _exit, write

#include <algorithm>
#include <optional>
#include <string>

#include "host/core/component_call.h"

namespace {

void writeError(const std::string& line) {
    const char* text = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

}  // namespace

component_watchdog::component_watchdog(std::chrono::milliseconds limit, sigset_t stops,
                                       std::function<void()> beforeForcedExit)
    : m_limit(limit), m_stops(stops), m_beforeForcedExit(std::move(beforeForcedExit)) {
    m_thread = std::thread([this] { watch(); });
}

component_watchdog::~component_watchdog() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void component_watchdog::requestStop() {
    m_stopRequested = true;
    stopNowIfStuck();
}

void component_watchdog::watch() {
    const auto period = std::max(m_limit / 4, std::chrono::milliseconds(1));
    std::string reported;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_wake.wait_for(lock, period, [this] { return m_ending; })) {
        const std::optional<std::string> stuck = component_call::stuckFor(m_limit);
        if (!stuck) {
            reported.clear();
            continue;
        }
        if (*stuck != reported) {
            writeError("orvo-host: " + *stuck + " has not returned for " +
                       std::to_string(m_limit.count()) + " ms\n");
            reported = *stuck;
        }
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        for (const int signal : {SIGINT, SIGTERM}) {
            if (sigismember(&m_stops, signal) == 1 && sigismember(&pending, signal) == 1) {
                m_stopRequested = true;
            }
        }
        stopNowIfStuck();
    }
}

void component_watchdog::stopNowIfStuck() {
    if (!m_stopRequested) return;
    const std::optional<std::string> stuck = component_call::stuckFor(m_limit);
    if (!stuck) return;
    writeError("orvo-host: stopping at once, without deleting the components: " + *stuck +
               " has not returned\n");
    if (m_beforeForcedExit) m_beforeForcedExit();
    ::_exit(kForcedExitStatus);
}
