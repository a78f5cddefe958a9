// component_watchdog.h: a thread that watches the host thread's component calls
// (component_call.h). A call in progress for longer than the limit is named once on standard
// error; while one is, a stop (SIGINT or SIGTERM, pending or asked for with requestStop) ends the
// process at once, since the host thread will not come back to stop cleanly: the hook given runs
// first (to save what must survive), then the process exits with kForcedExitStatus without
// deleting its components.
#pragma once

#include <signal.h>  // for sigset_t

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class component_watchdog final {
public:
    static constexpr int kForcedExitStatus = 3;

    // Starts watching, every quarter of limit (at least every millisecond). stops are the signals
    // that stop the host, which every thread keeps blocked; beforeForcedExit (may be empty) runs
    // on the watchdog's thread while the host thread is stuck, so it must not wait for it.
    component_watchdog(std::chrono::milliseconds limit, sigset_t stops,
                       std::function<void()> beforeForcedExit);
    ~component_watchdog();
    component_watchdog(const component_watchdog&) = delete;
    component_watchdog& operator=(const component_watchdog&) = delete;

    // A stop was asked for (the stop signal was taken by another thread): the process ends at
    // once if a call is stuck now, else as soon as one is. Any thread.
    void requestStop();

private:
    void watch();
    void stopNowIfStuck();

    const std::chrono::milliseconds m_limit;
    const sigset_t m_stops;
    const std::function<void()> m_beforeForcedExit;
    std::atomic<bool> m_stopRequested{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_ending = false;
    std::thread m_thread;
};
