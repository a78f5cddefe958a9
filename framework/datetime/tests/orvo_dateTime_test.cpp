#include "framework/datetime/orvo_dateTime.h"

#include <gtest/gtest.h>

namespace {

SYSTEMTIME at(int second, int ms, int year = 2024) {
    SYSTEMTIME time{};
    time.wYear = static_cast<uint16_t>(year);
    time.wMonth = 5;
    time.wDay = 17;
    time.wHour = 10;
    time.wSecond = static_cast<uint16_t>(second);
    time.wMilliseconds = static_cast<uint16_t>(ms);
    return time;
}

TEST(OrvoDateTime, DefaultAndFailedConversionsAreInvalidAtZero) {
    SYSTEMTIME start{};
    start.wYear = 1601;
    start.wMonth = 1;
    start.wDay = 1;  // converts to 0, which counts as no time
    SYSTEMTIME impossible = at(0, 0);
    impossible.wMonth = 2;
    impossible.wDay = 30;
    for (const orvo_dateTime& time :
         {orvo_dateTime(), orvo_dateTime(start), orvo_dateTime(impossible)}) {
        EXPECT_FALSE(time.isValid());
        EXPECT_EQ(time.fileTime(), 0);
    }
    EXPECT_TRUE(orvo_dateTime(at(0, 0)).isValid());
}

TEST(OrvoDateTime, MsecsSinceIsSignedAndTruncatesTowardZero) {
    const orvo_dateTime earlier(at(10, 250));
    const orvo_dateTime later(at(11, 750));
    EXPECT_EQ(later.msecsSince(earlier), 1500);
    EXPECT_EQ(earlier.msecsSince(later), -1500);
    EXPECT_EQ(later.msecsSince(later), 0);
    // 2024-05-17 10:00:00 minus 1601-01-01 in milliseconds, cut to 32 bits.
    const long long sinceStart = later.fileTime() / 10000;
    EXPECT_EQ(later.msecsSince(orvo_dateTime()), static_cast<int>(sinceStart));
}

TEST(OrvoDateTime, NowFollowsTheSetClock) {
    int64_t start = 0;
    const SYSTEMTIME first = at(0, 0);
    ASSERT_TRUE(SystemTimeToFileTime(&first, &start));
    scoped_system_time clock(start, 120);  // the local offset does not matter
    const orvo_dateTime before = orvo_dateTime::now();
    EXPECT_TRUE(before.isValid());
    EXPECT_EQ(before.fileTime(), start);
    clock.advanceMs(2345);
    EXPECT_EQ(orvo_dateTime::now().msecsSince(before), 2345);
}

}  // namespace
