// Delayed calls: run on the UI dispatcher in the order they fall due, whatever the
// order they were asked for; dropped by CancelAll and by the schedule's end, which
// must not wait for a call's time to come.
#include "services/common/DelayedCalls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/DeviceTestEnvironment.h"

using namespace std::chrono_literals;
using Trelin::Services::DelayedCalls;

TEST(DelayedCalls, CallsRunOnTheUiThreadInTheOrderTheyFallDue)
{
    struct Case {
        std::vector<int> delaysMs; // asked for in this order; each call records its delay
        std::vector<int> expected;
    };
    // Apart by far more than asking for them takes, even under a sanitizer.
    const Case cases[] = {
        {{600, 0, 300}, {0, 300, 600}},
        {{0, 0, 0}, {0, 0, 0}},
        {{900, 200}, {200, 900}},
        {{5}, {5}},
    };
    for (const Case &c : cases) {
        TestUiDispatcher ui;
        ASSERT_TRUE(ui.IsRegistered());
        const auto uiThread = std::this_thread::get_id();
        std::vector<int> ran;
        bool offThread = false;
        {
            DelayedCalls calls;
            for (int delay : c.delaysMs)
                calls.After(std::chrono::milliseconds(delay), [&ran, &offThread, uiThread, delay] {
                    offThread = offThread || std::this_thread::get_id() != uiThread;
                    ran.push_back(delay);
                });
            EXPECT_TRUE(ui.RunUntil([&] { return ran.size() == c.expected.size(); }));
            EXPECT_EQ(calls.Waiting(), 0u);
        }
        EXPECT_EQ(ran, c.expected);
        EXPECT_FALSE(offThread);
    }
}

TEST(DelayedCalls, ASoonerCallAskedForLaterIsNotHeldBehindAFarOne)
{
    TestUiDispatcher ui;
    ASSERT_TRUE(ui.IsRegistered());
    DelayedCalls calls;
    bool far = false, soon = false;
    calls.After(1h, [&far] { far = true; });
    // Let the thread settle into waiting for the far call first.
    calls.After(0ms, [] {});
    ASSERT_TRUE(ui.RunUntil([&] { return calls.Waiting() == 1; }));
    calls.After(10ms, [&soon] { soon = true; });
    EXPECT_TRUE(ui.RunUntil([&] { return soon; }));
    EXPECT_FALSE(far);
    EXPECT_EQ(calls.Waiting(), 1u);
}

TEST(DelayedCalls, CancelAllAndTheEndDropWaitingAndPostedCalls)
{
    TestUiDispatcher ui;
    ASSERT_TRUE(ui.IsRegistered());
    int ran = 0;
    {
        DelayedCalls calls;
        const std::size_t seen = ui.Wakes();
        calls.After(0ms, [&ran] { ++ran; });
        calls.After(1h, [&ran] { ++ran; });
        // The first is posted but not run yet; CancelAll drops it and the waiting one.
        ASSERT_TRUE(ui.WaitForPostAfter(seen));
        calls.CancelAll();
        EXPECT_EQ(calls.Waiting(), 0u);
        ui.Get().ProcessAll();
        EXPECT_EQ(ran, 0);

        // An hour-long wait is ended by the schedule's end, not sat out.
        calls.After(1h, [&ran] { ++ran; });
        const std::size_t before = ui.Wakes();
        calls.After(0ms, [&ran] { ++ran; });
        ASSERT_TRUE(ui.WaitForPostAfter(before));
    }
    ui.Get().ProcessAll();
    EXPECT_EQ(ran, 0);
}
