// system_time.h: the wall clock of Windows, on POSIX: system (UTC) and local time as broken-down
// times, and the file-time scale (100 ns units since 1 January 1601, UTC) computed from them.
// Local time comes from the C library (localtime_r, the process's time zone). A test sets the
// clock with scoped_system_time, so no test waits for real time or depends on the time zone.
#pragma once

#include <cstdint>

struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;      // 1 to 12
    uint16_t wDayOfWeek;  // 0 is Sunday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

// The current time in UTC.
void GetSystemTime(SYSTEMTIME* time);

// The current local time into time; false (time untouched) when the C library cannot convert it.
bool readLocalTime(SYSTEMTIME* time);

// Converts a UTC time to the file-time scale. False (fileTime untouched) when a field is out of
// range: a year before 1601 or after 30827, a month, day, hour, minute, second or millisecond
// that does not exist. The day of the week is ignored.
bool SystemTimeToFileTime(const SYSTEMTIME* time, int64_t* fileTime);

// The broken-down UTC time of a file time from 0 on; false for a negative one.
bool FileTimeToSystemTime(int64_t fileTime, SYSTEMTIME* time);

// While it lives, the clock stands at the UTC file time it holds, in every module of the process,
// and local time is that time shifted by utcOffsetMinutes (no time zone is consulted). One at a
// time, on the thread that owns the windows; the real clock returns when it goes.
class scoped_system_time final {
public:
    explicit scoped_system_time(int64_t utcFileTime, int utcOffsetMinutes = 0);
    ~scoped_system_time();
    scoped_system_time(const scoped_system_time&) = delete;
    scoped_system_time& operator=(const scoped_system_time&) = delete;

    void set(int64_t utcFileTime);
    void advanceMs(int64_t milliseconds);
    // Makes readLocalTime fail (or work again), as a C library that cannot convert would.
    void failLocalTime(bool fail);
};
