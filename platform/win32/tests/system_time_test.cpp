#include "platform/win32/system_time.h"

#include <gtest/gtest.h>

namespace {

SYSTEMTIME at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
              int ms = 0) {
    SYSTEMTIME time{};
    time.wYear = static_cast<uint16_t>(year);
    time.wMonth = static_cast<uint16_t>(month);
    time.wDay = static_cast<uint16_t>(day);
    time.wHour = static_cast<uint16_t>(hour);
    time.wMinute = static_cast<uint16_t>(minute);
    time.wSecond = static_cast<uint16_t>(second);
    time.wMilliseconds = static_cast<uint16_t>(ms);
    return time;
}

constexpr int64_t kUnixEpoch = 116444736000000000;

TEST(SystemTime, ConvertsToTheFileTimeScaleAndBack) {
    struct conversion_case {
        SYSTEMTIME time;
        int64_t fileTime;
        int dayOfWeek;
    };
    const conversion_case cases[] = {
        {at(1601, 1, 1), 0, 1},
        {at(1970, 1, 1), kUnixEpoch, 4},
        {at(2020, 2, 29, 23, 59, 59, 999), kUnixEpoch + 1583020799999LL * 10000, 6},
        {at(2000, 3, 1, 12), kUnixEpoch + 951912000000LL * 10000, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileTime);
        int64_t fileTime = -1;
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &fileTime));
        EXPECT_EQ(fileTime, c.fileTime);
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(fileTime, &back));
        EXPECT_EQ(back.wYear, c.time.wYear);
        EXPECT_EQ(back.wMonth, c.time.wMonth);
        EXPECT_EQ(back.wDay, c.time.wDay);
        EXPECT_EQ(back.wHour, c.time.wHour);
        EXPECT_EQ(back.wMinute, c.time.wMinute);
        EXPECT_EQ(back.wSecond, c.time.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
    }
}

TEST(SystemTime, RefusesTimesThatDoNotExist) {
    const SYSTEMTIME cases[] = {
        at(1600, 12, 31),         at(2021, 2, 29),
        at(1900, 2, 29),          at(2020, 13, 1),
        at(2020, 4, 31),          at(2020, 1, 0),
        at(2020, 1, 1, 24),       at(2020, 1, 1, 0, 60),
        at(2020, 1, 1, 0, 0, 60), at(2020, 1, 1, 0, 0, 0, 1000),
    };
    for (const auto& time : cases) {
        SCOPED_TRACE(testing::Message() << time.wYear << "-" << time.wMonth << "-" << time.wDay
                                        << " " << time.wHour << ":" << time.wMinute);
        int64_t fileTime = 42;
        EXPECT_FALSE(SystemTimeToFileTime(&time, &fileTime));
        EXPECT_EQ(fileTime, 42);
    }
    SYSTEMTIME untouched = at(2000, 1, 1);
    EXPECT_FALSE(FileTimeToSystemTime(-1, &untouched));
    EXPECT_EQ(untouched.wYear, 2000);
}

TEST(SystemTime, SetClockGivesSystemAndShiftedLocalTime) {
    int64_t start = 0;
    const SYSTEMTIME beforeMidnight = at(2021, 12, 31, 23, 30);
    ASSERT_TRUE(SystemTimeToFileTime(&beforeMidnight, &start));
    {
        scoped_system_time clock(start, 60);
        SYSTEMTIME utc{};
        GetSystemTime(&utc);
        EXPECT_EQ(utc.wYear, 2021);
        EXPECT_EQ(utc.wHour, 23);
        SYSTEMTIME local{};
        ASSERT_TRUE(readLocalTime(&local));
        EXPECT_EQ(local.wYear, 2022);
        EXPECT_EQ(local.wMonth, 1);
        EXPECT_EQ(local.wDay, 1);
        EXPECT_EQ(local.wHour, 0);
        EXPECT_EQ(local.wMinute, 30);

        clock.advanceMs(1500);
        GetSystemTime(&utc);
        EXPECT_EQ(utc.wSecond, 1);
        EXPECT_EQ(utc.wMilliseconds, 500);

        clock.failLocalTime(true);
        local.wYear = 7;
        EXPECT_FALSE(readLocalTime(&local));
        EXPECT_EQ(local.wYear, 7);
    }
    SYSTEMTIME real{};
    GetSystemTime(&real);
    EXPECT_GE(real.wYear, 2024);
    EXPECT_TRUE(readLocalTime(&real));
}

}  // namespace
