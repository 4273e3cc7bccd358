// The registry refresh's thread: refreshes off the caller's thread, one at a time,
// requests made meanwhile folded into one more, and none outliving its owner.
#include "services/machine_status/RegistrySync.h"
#include "tests/support/ThreadState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <stdexcept>
#include <mutex>
#include <thread>

using Trelin::Services::RegistrySync;

namespace {

// A refresh the test holds until it lets go.
struct HeldRefresh {
    // Guards the counters and the thread id, which the refresh thread and the test both use.
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int finished = 0;
    int released = 0; // refreshes allowed to finish
    std::thread::id thread;

    void operator()()
    {
        std::unique_lock lock(mutex);
        // Each call takes the next number and sleeps until released has reached it. After
        // Release(1) the first call goes on, while a second one would still be held.
        const int mine = ++started;
        thread = std::this_thread::get_id();
        changed.notify_all();
        changed.wait(lock, [&] { return released >= mine; });
        ++finished;
        changed.notify_all();
    }
    void WaitStarted(int count)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started >= count; });
    }
    void WaitFinished(int count)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return finished >= count; });
    }
    void Release(int count)
    {
        std::lock_guard lock(mutex);
        // A total, not an increment: Release(2) lets the first and the second call finish.
        released = count;
        changed.notify_all();
    }
};

TEST(RegistrySync, RequestsWhileARefreshRunsMakeOneMoreRefresh)
{
    // Declared before the sync object, so it outlives the thread that calls into it.
    HeldRefresh refresh;
    RegistrySync sync([&] { refresh(); });
    sync.Request();
    // Without this wait some of the five requests could arrive before the first refresh has begun
    // and be served by it, and the count of two would no longer be certain.
    refresh.WaitStarted(1);
    for (int i = 0; i < 5; ++i)
        sync.Request();
    refresh.Release(1);
    refresh.WaitStarted(2);
    refresh.Release(2);
    refresh.WaitFinished(2);
    std::lock_guard lock(refresh.mutex);
    EXPECT_EQ(refresh.started, 2) << "five requests during the first refresh made one more";
    EXPECT_NE(refresh.thread, std::this_thread::get_id());
}

TEST(RegistrySync, ItsEndWaitsForTheRefreshInHandAndDropsOneOnlyAskedFor)
{
    HeldRefresh refresh;
    // Held by pointer so that the test picks the moment at which it ends.
    auto sync = std::make_unique<RegistrySync>([&] { refresh(); });
    sync->Request();
    refresh.WaitStarted(1);
    sync->Request(); // waiting behind the one in hand
    // Taken on this thread, because it is the one that will sleep inside reset().
    const int owner = testsupport::CurrentThreadKernelId();
    // A helper has to do the release, since this thread is stuck in the destructor until the
    // refresh ends.
    std::thread letGo([&] {
        // Lets the refresh go only once the end sleeps waiting for it.
        EXPECT_TRUE(testsupport::WaitUntilBlocked(owner));
        refresh.Release(1);
    });
    sync.reset();
    letGo.join();
    std::lock_guard lock(refresh.mutex);
    EXPECT_EQ(refresh.finished, 1) << "the end returned before the refresh in hand finished";
    EXPECT_EQ(refresh.started, 1) << "a refresh only asked for ran after the end";
}

TEST(RegistrySync, AThrowingRefreshLeavesTheThreadServing)
{
    std::atomic<int> calls{0};
    std::mutex mutex;
    std::condition_variable changed;
    RegistrySync sync([&] {
        {
            // The count changes under the mutex, so a waiter cannot test it, miss the notification
            // and then sleep for good.
            std::lock_guard lock(mutex);
            ++calls;
        }
        changed.notify_all();
        // Thrown on the sync's own thread, where an exception that nobody catches would end the
        // whole process.
        throw std::runtime_error("no provisioning");
    });
    sync.Request();
    {
        std::unique_lock lock(mutex);
        // The first call has to have begun before the second request is made; otherwise both
        // requests could be folded into one call.
        changed.wait(lock, [&] { return calls == 1; });
    }
    sync.Request();
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return calls == 2; });
    EXPECT_EQ(calls.load(), 2);
}

} // namespace
