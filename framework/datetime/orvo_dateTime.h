// orvo_dateTime.h: one point in time, in 100 ns units since 1 January 1601 (UTC), the Windows
// file-time scale, and the milliseconds between two of them. Components that time a run take
// now() at its start and ask msecsSince at its end. A plain value; any thread.
#pragma once

#include <cstdint>

#include "platform/win32/system_time.h"

class orvo_dateTime {
public:
    // Time 0, invalid.
    orvo_dateTime();
    // The broken-down UTC time; a time that does not exist, or 1 January 1601 itself (time 0),
    // gives time 0 and invalid.
    explicit orvo_dateTime(const SYSTEMTIME& utc);
    virtual ~orvo_dateTime();
    orvo_dateTime(const orvo_dateTime&) = default;
    orvo_dateTime& operator=(const orvo_dateTime&) = default;

    // The current UTC time (GetSystemTime).
    static orvo_dateTime now();

    // (time - other's time) in whole milliseconds, truncated toward zero and then kept in 32
    // bits, so spans longer than about 24 days wrap.
    int msecsSince(const orvo_dateTime& other) const;

    bool isValid() const { return m_valid; }
    int64_t fileTime() const { return m_time; }

private:
    int64_t m_time = 0;
    [[maybe_unused]] char m_text[64] = {};  // kept for the layout's sake; no operation here uses it
    bool m_valid = false;
};
