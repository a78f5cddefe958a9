#include "platform/win32/system_time.h"

#include <time.h>  // for clock_gettime, localtime_r

#include <optional>

namespace {

struct set_clock {
    int64_t utcFileTime;
    int utcOffsetMinutes;
    bool localFails;
};

std::optional<set_clock> g_setClock;

constexpr int64_t kUnitsPerMs = 10000;
constexpr int64_t kUnitsPerSecond = 10000000;
constexpr int64_t kSecondsPerDay = 86400;
// Days from 1 January 1601 to 1 January 1970.
constexpr int64_t kDaysTo1970 = 134774;

// Days since 1 January 1970 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

void civilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

int64_t realUtcFileTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<int64_t>(now.tv_sec) + kDaysTo1970 * kSecondsPerDay) * kUnitsPerSecond +
           now.tv_nsec / 100;
}

int64_t utcFileTimeNow() { return g_setClock ? g_setClock->utcFileTime : realUtcFileTime(); }

}  // namespace

bool SystemTimeToFileTime(const SYSTEMTIME* time, int64_t* fileTime) {
    if (time->wYear < 1601 || time->wYear > 30827 || time->wMonth < 1 || time->wMonth > 12 ||
        time->wDay < 1 || time->wDay > daysInMonth(time->wYear, time->wMonth) || time->wHour > 23 ||
        time->wMinute > 59 || time->wSecond > 59 || time->wMilliseconds > 999) {
        return false;
    }
    const int64_t days = daysFromCivil(time->wYear, time->wMonth, time->wDay) + kDaysTo1970;
    const int64_t seconds =
        days * kSecondsPerDay + time->wHour * 3600 + time->wMinute * 60 + time->wSecond;
    *fileTime = seconds * kUnitsPerSecond + time->wMilliseconds * kUnitsPerMs;
    return true;
}

bool FileTimeToSystemTime(int64_t fileTime, SYSTEMTIME* time) {
    if (fileTime < 0) return false;
    const int64_t totalMs = fileTime / kUnitsPerMs;
    const int64_t totalSeconds = totalMs / 1000;
    const int64_t days = totalSeconds / kSecondsPerDay;
    const int64_t secondOfDay = totalSeconds % kSecondsPerDay;
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days - kDaysTo1970, year, month, day);
    time->wYear = static_cast<uint16_t>(year);
    time->wMonth = static_cast<uint16_t>(month);
    time->wDay = static_cast<uint16_t>(day);
    // 1 January 1601 was a Monday.
    time->wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);
    time->wHour = static_cast<uint16_t>(secondOfDay / 3600);
    time->wMinute = static_cast<uint16_t>(secondOfDay / 60 % 60);
    time->wSecond = static_cast<uint16_t>(secondOfDay % 60);
    time->wMilliseconds = static_cast<uint16_t>(totalMs % 1000);
    return true;
}

void GetSystemTime(SYSTEMTIME* time) { FileTimeToSystemTime(utcFileTimeNow(), time); }

bool readLocalTime(SYSTEMTIME* time) {
    if (g_setClock) {
        if (g_setClock->localFails) return false;
        return FileTimeToSystemTime(
            g_setClock->utcFileTime + int64_t{g_setClock->utcOffsetMinutes} * 60 * kUnitsPerSecond,
            time);
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) return false;
    time->wYear = static_cast<uint16_t>(local.tm_year + 1900);
    time->wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    time->wDay = static_cast<uint16_t>(local.tm_mday);
    time->wHour = static_cast<uint16_t>(local.tm_hour);
    time->wMinute = static_cast<uint16_t>(local.tm_min);
    time->wSecond = static_cast<uint16_t>(local.tm_sec);
    time->wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
    return true;
}

scoped_system_time::scoped_system_time(int64_t utcFileTime, int utcOffsetMinutes) {
    g_setClock = set_clock{utcFileTime, utcOffsetMinutes, false};
}

scoped_system_time::~scoped_system_time() { g_setClock.reset(); }

void scoped_system_time::set(int64_t utcFileTime) { g_setClock->utcFileTime = utcFileTime; }

void scoped_system_time::advanceMs(int64_t milliseconds) {
    g_setClock->utcFileTime += milliseconds * kUnitsPerMs;
}

void scoped_system_time::failLocalTime(bool fail) { g_setClock->localFails = fail; }
