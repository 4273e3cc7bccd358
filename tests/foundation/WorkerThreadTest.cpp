#include "foundation/CWorkerThread.h"

#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <thread>
#include <vector>

namespace {

TEST(WorkerThread, RunsPostedEntriesInOrderOnItsOwnThread)
{
    CWorkerThread worker;
    worker.Start();
    worker.Start(); // a second start keeps the one thread

    constexpr int entries = 500;
    std::vector<int> order; // only the worker thread appends
    std::vector<std::thread::id> threads;
    std::promise<void> done;
    const uint32_t id = worker.NewDispatchId();
    for (int i = 0; i < entries; ++i)
        worker.Post(id, [&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            if (i == entries - 1)
                done.set_value();
        });
    done.get_future().wait();

    ASSERT_EQ(order.size(), size_t(entries));
    for (int i = 0; i < entries; ++i)
        EXPECT_EQ(order[i], i);
    for (auto t : threads) {
        EXPECT_NE(t, std::this_thread::get_id());
        EXPECT_EQ(t, threads.front());
    }
}

TEST(WorkerThread, NeverStartedDestroysWithoutRunning)
{
    bool ran = false;
    {
        CWorkerThread worker;
        worker.Post(0, [&] { ran = true; });
    }
    EXPECT_FALSE(ran);
}

TEST(WorkerThread, EntriesPostedBeforeTheStopAreDrained)
{
    // Repeated so the stop lands at every point of the worker's loop, including
    // before the thread has reached its first wait.
    for (int round = 0; round < 300; ++round) {
        std::atomic<int> ran{0};
        {
            CWorkerThread worker;
            worker.Start();
            for (int i = 0; i < round % 4; ++i)
                worker.Post(0, [&] { ++ran; });
        }
        ASSERT_EQ(ran.load(), round % 4) << "round " << round;
    }
}

TEST(WorkerThread, StopRacingPostsFromOtherThreadsDoesNotHang)
{
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> ran{0};
        std::atomic<int> posted{0};
        std::latch go(3);
        std::vector<std::thread> posters;
        // Outlive the posters, which are joined only after the worker is gone.
        std::atomic<bool> alive{true};
        std::mutex lifetime; // posters never touch the worker after it is gone
        {
            auto worker = std::make_unique<CWorkerThread>();
            worker->Start();
            CWorkerThread *raw = worker.get();
            for (int p = 0; p < 2; ++p)
                posters.emplace_back([&, raw] {
                    go.arrive_and_wait();
                    for (int i = 0; i < 20; ++i) {
                        std::lock_guard lock(lifetime);
                        if (!alive)
                            return;
                        raw->Post(0, [&] { ++ran; });
                        ++posted;
                    }
                });
            go.arrive_and_wait();
            std::lock_guard lock(lifetime);
            alive = false;
            worker.reset();
        }
        for (auto &t : posters)
            t.join();
        // Everything posted before the stop ran; nothing ran twice.
        ASSERT_EQ(ran.load(), posted.load()) << "round " << round;
    }
}

} // namespace
