/*
 * Checks that the real counter advances at least as long as a sleep asks and that the fake one
 * moves only through AdvanceFake and Sleep, with each test choosing its mode first.
 */
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

namespace pc = platform::clock;

TEST(Clock, RealCounterIsMonotonicAndSleepWaits)
{
    pc::SetFake(false);
    const int64_t a = pc::PerformanceCounter();
    pc::Sleep(2);
    const int64_t b = pc::PerformanceCounter();
    EXPECT_GE(b - a, 2 * pc::PerformanceFrequency() / 1000);
}

TEST(Clock, FakeClockMovesOnlyWhenTold)
{
    pc::SetFake(true);
    const int64_t start = pc::PerformanceCounter();
    EXPECT_EQ(pc::PerformanceCounter(), start);
    pc::AdvanceFake(5000);
    EXPECT_EQ(pc::PerformanceCounter(), start + 5000);
    const uint32_t ticks = pc::TickCount();
    pc::Sleep(7); // advances instead of blocking
    // The fake counter runs in nanoseconds: 7 ms add 7000000.
    EXPECT_EQ(pc::PerformanceCounter(), start + 5000 + 7000000);
    EXPECT_EQ(pc::TickCount() - ticks, 7u);
    pc::SetFake(false);
    EXPECT_FALSE(pc::IsFake());
}
