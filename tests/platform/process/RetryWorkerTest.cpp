// The retry worker: a try the store refuses is made again after a pause that
// grows to a second and begins short again for new work, until the store takes
// it; and its end stops a pause or a try under way at once. The pauses run on a
// fake clock that only the test moves.
#include "platform/process/RetryWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock/Clock.h"

namespace retryworkertest {

using namespace std::chrono_literals;
using platform::process::RetryWorker;

constexpr auto kPatience = 10s;

// A store that refuses every write while it is busy, and remembers when (on the
// platform clock) each try came and how many refusals the worker counted before it.
class Store {
public:
    bool Try(int refused)
    {
        std::lock_guard lock(m_mutex);
        m_times.push_back(platform::clock::PerformanceCounter());
        m_refused.push_back(refused);
        m_changed.notify_all();
        return !m_busy;
    }
    void SetBusy(bool busy)
    {
        std::lock_guard lock(m_mutex);
        m_busy = busy;
    }
    // Waits until that many tries came.
    bool WaitForTries(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_times.size() >= count; });
    }
    std::vector<std::int64_t> Times()
    {
        std::lock_guard lock(m_mutex);
        return m_times;
    }
    std::vector<int> Refused()
    {
        std::lock_guard lock(m_mutex);
        return m_refused;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_busy = false;
    std::vector<std::int64_t> m_times;
    std::vector<int> m_refused;
};

class RetryWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::clock::SetFake(true); }
    void TearDown() override { platform::clock::SetFake(false); }

    // Ends the `begun`th pause, the last to begin: the clock moves to a millisecond
    // short of its end, where the worker must not try again, then to its end. A
    // worker that pauses less tries then (a try the busy store refuses begins one
    // more pause, one it takes shows in the gap between the tries); the short wait
    // for that can only miss such a fault on a slow machine, never fail a right one.
    static void EndPause(RetryWorker &worker, std::size_t begun, std::chrono::milliseconds pause)
    {
        platform::clock::AdvanceFake(std::chrono::nanoseconds(pause - 1ms).count());
        EXPECT_EQ(worker.WaitForPauses(begun + 1, 100ms), begun)
            << "tried again before the pause of " << pause.count() << " ms ended";
        platform::clock::AdvanceFake(std::chrono::nanoseconds(1ms).count());
    }

    // Ends the worker on a thread of its own; false when it had not ended within
    // the patience, and then `release` lets it end anyway.
    static bool EndsInTime(std::unique_ptr<RetryWorker> worker, const std::function<void()> &release)
    {
        std::promise<void> ended;
        std::future<void> end = ended.get_future();
        std::thread ending([&] {
            worker.reset();
            ended.set_value();
        });
        const bool inTime = end.wait_for(kPatience) == std::future_status::ready;
        if (!inTime)
            release();
        ending.join();
        return inTime;
    }
};

TEST_F(RetryWorkerTest, ARefusedTryIsMadeAgainAfterAGrowingPauseUntilTheStoreTakesIt)
{
    Store store;
    store.SetBusy(true);
    RetryWorker worker([&](std::stop_token, int refused) { return store.Try(refused); });
    EXPECT_TRUE(worker.WaitUntilIdle(0ms)) << "nothing handed in yet";
    worker.Wake();

    // Doubling from 50 ms, then once a second.
    const std::chrono::milliseconds pauses[] = {50ms, 100ms, 200ms, 400ms, 800ms, 1000ms, 1000ms};
    std::size_t tries = 1;
    for (const auto pause : pauses) {
        ASSERT_EQ(worker.WaitForPauses(tries, kPatience), tries) << "no pause after refused try " << tries;
        EXPECT_FALSE(worker.WaitUntilIdle(0ms)) << "a refused try waits to be made again";
        if (tries == std::size(pauses))
            store.SetBusy(false); // freed during the last pause
        EndPause(worker, tries, pause);
        ASSERT_TRUE(store.WaitForTries(tries + 1)) << "no try after the pause of " << pause.count() << " ms";
        const auto times = store.Times();
        EXPECT_EQ(times[tries] - times[tries - 1], std::chrono::nanoseconds(pause).count())
            << "the pause after refused try " << tries;
        ++tries;
    }
    ASSERT_TRUE(worker.WaitUntilIdle(kPatience)) << "the store took the work once free";
    EXPECT_EQ(store.Refused(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(worker.WaitForPauses(0, 0ms), std::size(pauses)) << "no pause after the try that took";

    // New work, refused: its first pause is the short one again.
    store.SetBusy(true);
    worker.Wake();
    ASSERT_EQ(worker.WaitForPauses(tries, kPatience), tries);
    store.SetBusy(false);
    EndPause(worker, tries, 50ms);
    ASSERT_TRUE(worker.WaitUntilIdle(kPatience));
    const auto times = store.Times();
    ASSERT_EQ(times.size(), tries + 2);
    EXPECT_EQ(times[tries + 1] - times[tries], std::chrono::nanoseconds(50ms).count());
    EXPECT_EQ(store.Refused().back(), 1);
}

TEST_F(RetryWorkerTest, ItsEndStopsAPauseOrATryUnderWayAtOnce)
{
    for (const bool inTry : {false, true}) {
        SCOPED_TRACE(inTry ? "a try under way" : "a pause");
        // The try: refused at once, or held until its stop token (or the test) lets it go.
        std::mutex mutex;
        std::condition_variable_any changed;
        bool entered = false;
        bool released = false;
        auto attempt = [&](std::stop_token stop, int) {
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            if (inTry)
                changed.wait(lock, stop, [&] { return released; });
            return false;
        };
        auto worker = std::make_unique<RetryWorker>(attempt);
        worker->Wake();
        if (inTry) {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return entered; }));
        } else {
            // The fake clock does not move: only the stop ends this pause.
            ASSERT_EQ(worker->WaitForPauses(1, kPatience), 1u);
        }
        EXPECT_TRUE(EndsInTime(std::move(worker), [&] {
            std::lock_guard lock(mutex);
            released = true;
            changed.notify_all();
            platform::clock::AdvanceFake(std::chrono::nanoseconds(1h).count());
        })) << "the worker's end waited for the store";
    }
}

} // namespace retryworkertest
