#include "platform/win32/host_clock.h"

host_clock::host_clock(kind clockKind, bool drivesTickCount)
    : m_kind(clockKind), m_start(std::chrono::steady_clock::now()) {
    if (m_kind == kind::virtual_time && drivesTickCount) m_tick.emplace(kTickAtStart);
}

int64_t host_clock::now() const {
    if (m_kind == kind::virtual_time) return m_virtualNow;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 m_start)
        .count();
}

void host_clock::advanceTo(int64_t ms) {
    if (m_kind != kind::virtual_time || ms <= m_virtualNow) return;
    m_virtualNow = ms;
    // The tick wraps at 2^32 like its namesake.
    if (m_tick) m_tick->set(static_cast<uint32_t>(kTickAtStart + m_virtualNow));
}
