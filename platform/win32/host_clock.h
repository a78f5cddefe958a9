// host_clock.h: the host's time, in milliseconds since the host started. Timers and every
// component tick run on it. A virtual clock moves only when the host advances it (headless runs
// and tests, so a script's "wait 5000" takes no real time) and can make GetTickCount follow it;
// a real clock follows the monotonic clock (interactive use). Host thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/win32/tick_count.h"

class host_clock final {
public:
    enum class kind { virtual_time, real_time };

    // A virtual clock with drivesTickCount makes GetTickCount answer kTickAtStart plus the host
    // time while the clock lives (one such clock at a time). A real clock ignores it.
    explicit host_clock(kind clockKind, bool drivesTickCount = false);
    host_clock(const host_clock&) = delete;
    host_clock& operator=(const host_clock&) = delete;

    // The tick GetTickCount answers at host time 0 on a clock that drives it: far from 0, as a
    // machine that has been up a while, so "never" (a tick of 0) stays distinct.
    static constexpr uint32_t kTickAtStart = 3600000;

    kind clockKind() const { return m_kind; }
    // Milliseconds of host time.
    int64_t now() const;
    // Virtual clocks: moves host time forward to ms (never back). Real clocks ignore it.
    void advanceTo(int64_t ms);

private:
    kind m_kind;
    int64_t m_virtualNow = 0;
    std::chrono::steady_clock::time_point m_start;
    std::optional<scoped_tick_count> m_tick;
};
