#include "platform/win32/timer_table.h"

#include <gtest/gtest.h>

#include "platform/win32/host_clock.h"

namespace {

TEST(TimerTable, TimersFireInTimeOrderAndRepeat) {
    timer_table timers;
    timers.start(1, 2, 100, 0);
    timers.start(2, 1, 30, 0);
    EXPECT_EQ(timers.nextDue(), 30);
    std::vector<std::tuple<uint64_t, int, int64_t>> fired;
    while (const auto due = timers.takeDue(100)) fired.emplace_back(due->owner, due->id, due->due);
    EXPECT_EQ(fired, (std::vector<std::tuple<uint64_t, int, int64_t>>{
                         {2, 1, 30}, {2, 1, 60}, {2, 1, 90}, {1, 2, 100}}));
    EXPECT_EQ(timers.nextDue(), 120);
}

TEST(TimerTable, EqualDueTimesFireInTheOrderTheyWereStarted) {
    timer_table timers;
    timers.start(3, 1, 10, 0);
    timers.start(1, 1, 10, 0);
    EXPECT_EQ(timers.takeDue(10)->owner, 3u);
    EXPECT_EQ(timers.takeDue(10)->owner, 1u);
}

TEST(TimerTable, StopsRestartsAndDropsOwners) {
    timer_table timers;
    timers.start(1, 1, 10, 0);
    timers.start(1, 1, 50, 5);  // a restart replaces the timer
    EXPECT_EQ(timers.nextDue(), 55);
    timers.start(1, 1, 0, 5);  // interval 0 stops
    EXPECT_EQ(timers.size(), 0u);
    timers.start(1, 1, 10, 0);
    timers.start(1, 2, 10, 0);
    timers.start(2, 1, 10, 0);
    timers.stop(1, 2);
    timers.removeOwner(1);
    EXPECT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers.takeDue(10)->owner, 2u);
}

TEST(TimerTable, RealTimeDoesNotCatchUpOnMissedIntervals) {
    timer_table timers;
    timers.start(1, 1, 10, 0);
    EXPECT_TRUE(timers.takeDue(55, false).has_value());
    EXPECT_FALSE(timers.takeDue(55, false).has_value());
    EXPECT_EQ(timers.nextDue(), 65);
}

TEST(HostClock, VirtualTimeMovesOnlyForwardAndDrivesTheTick) {
    {
        host_clock clock(host_clock::kind::virtual_time, true);
        EXPECT_EQ(clock.now(), 0);
        EXPECT_EQ(GetTickCount(), host_clock::kTickAtStart);
        clock.advanceTo(1500);
        clock.advanceTo(1000);
        EXPECT_EQ(clock.now(), 1500);
        EXPECT_EQ(GetTickCount(), host_clock::kTickAtStart + 1500);
    }
    host_clock real(host_clock::kind::real_time, true);
    real.advanceTo(1000000);
    EXPECT_LT(real.now(), 1000000);
}

}  // namespace
