#include "platform/win32/timer_table.h"

void timer_table::start(uint64_t owner, int id, int intervalMs, int64_t now) {
    if (intervalMs < 1) {
        stop(owner, id);
        return;
    }
    m_timers[{owner, id}] = entry{intervalMs, now + intervalMs, m_nextOrder++};
}

void timer_table::stop(uint64_t owner, int id) { m_timers.erase({owner, id}); }

void timer_table::removeOwner(uint64_t owner) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        it = it->first.first == owner ? m_timers.erase(it) : std::next(it);
    }
}

std::optional<int64_t> timer_table::nextDue() const {
    std::optional<int64_t> earliest;
    for (const auto& [key, timer] : m_timers) {
        if (!earliest || timer.due < *earliest) earliest = timer.due;
    }
    return earliest;
}

std::optional<timer_table::due_timer> timer_table::takeDue(int64_t upTo, bool catchUp) {
    auto earliest = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.due > upTo) continue;
        if (earliest == m_timers.end() || it->second.due < earliest->second.due ||
            (it->second.due == earliest->second.due && it->second.order < earliest->second.order)) {
            earliest = it;
        }
    }
    if (earliest == m_timers.end()) return std::nullopt;
    entry& timer = earliest->second;
    const due_timer fired{earliest->first.first, earliest->first.second, timer.due};
    timer.due += timer.intervalMs;
    if (!catchUp && timer.due <= upTo) timer.due = upTo + timer.intervalMs;
    timer.order = m_nextOrder++;
    return fired;
}
