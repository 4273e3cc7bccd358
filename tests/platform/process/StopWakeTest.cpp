// The stop wake: a jthread waiting in poll() is ended by its stop request alone,
// whether the stop comes before the wake follows it or while the thread waits.
#include "platform/process/StopWake.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <thread>

namespace {

using platform::process::StopWake;

bool Readable(const StopWake &wake, int timeoutMs)
{
    pollfd fd{wake.Fd(), POLLIN, 0};
    return poll(&fd, 1, timeoutMs) == 1 && (fd.revents & POLLIN);
}

TEST(StopWake, ReadableOnlyOnceTheFollowedStopIsRequested)
{
    struct Case {
        const char *name;
        bool stopBeforeFollow;
        bool stopAfterFollow;
        bool readable;
    };
    const Case cases[] = {
        {"no stop", false, false, false},
        {"stop before following", true, false, true},
        {"stop after following", false, true, true},
    };
    for (const Case &c : cases) {
        StopWake wake;
        ASSERT_TRUE(wake.Valid()) << c.name;
        std::stop_source source;
        if (c.stopBeforeFollow)
            source.request_stop();
        wake.Follow(source.get_token());
        EXPECT_FALSE(!c.stopBeforeFollow && Readable(wake, 0)) << c.name;
        if (c.stopAfterFollow)
            source.request_stop();
        EXPECT_EQ(Readable(wake, 0), c.readable) << c.name;
    }
}

TEST(StopWake, AThreadWaitingInPollEndsOnItsStopRequest)
{
    StopWake wake;
    ASSERT_TRUE(wake.Valid());
    std::atomic<bool> sawStop{false};
    std::jthread thread([&](std::stop_token stop) {
        // No timeout: only the wake ends the wait.
        pollfd fd{wake.Fd(), POLLIN, 0};
        while (poll(&fd, 1, -1) < 0) {
        }
        sawStop = stop.stop_requested();
    });
    wake.Follow(thread.get_stop_token());
    thread.request_stop();
    thread.join();
    EXPECT_TRUE(sawStop);
}

} // namespace
