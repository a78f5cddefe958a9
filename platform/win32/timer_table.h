// timer_table.h: the ET timers of every component, on host time. A timer is named by its owner
// (a component's serial number) and the id the component gave it; it is due every interval ms
// until stopped. Host thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

class timer_table final {
public:
    struct due_timer {
        uint64_t owner;
        int id;
        int64_t due;
    };

    // Starts (or restarts) timer id of owner: first due at now + intervalMs. An interval below 1
    // stops it instead, as ET with an interval of 0 does.
    void start(uint64_t owner, int id, int intervalMs, int64_t now);
    void stop(uint64_t owner, int id);
    // Drops every timer of owner (the component is going).
    void removeOwner(uint64_t owner);

    // The earliest due time; nullopt without timers.
    std::optional<int64_t> nextDue() const;
    // The earliest timer due at or before upTo (ties in the order they were started), moved on
    // to its next due time first, so that a stop from its callback stands. With catchUp false a
    // timer that fell behind upTo is next due one interval after upTo instead of firing again
    // for every interval it missed (real time, as window timers do).
    std::optional<due_timer> takeDue(int64_t upTo, bool catchUp = true);

    size_t size() const { return m_timers.size(); }

private:
    struct entry {
        int intervalMs;
        int64_t due;
        uint64_t order;
    };

    std::map<std::pair<uint64_t, int>, entry> m_timers;
    uint64_t m_nextOrder = 0;
};
