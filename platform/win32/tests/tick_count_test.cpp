#include "platform/win32/tick_count.h"

#include <gtest/gtest.h>

TEST(TickCount, RealClockMovesForward) {
    const uint32_t first = GetTickCount();
    const uint32_t later = GetTickCount();
    EXPECT_LE(static_cast<uint32_t>(later - first), 1000u);
}

TEST(TickCount, SetClockAnswersUntilItGoesAndWrapsLikeTheTick) {
    {
        scoped_tick_count clock(0xFFFFFFF0u);
        EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
        clock.advance(0x20);
        EXPECT_EQ(GetTickCount(), 0x10u);
        clock.set(5);
        EXPECT_EQ(GetTickCount(), 5u);
    }
    EXPECT_NE(GetTickCount(), 5u);
}
