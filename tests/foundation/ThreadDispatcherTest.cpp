/*
 * Exercises a queue of callbacks tagged with dispatch ids, first on one thread, then with several
 * posters, and last through its process-wide registration. Post appends an entry and fires the
 * wake signal; ProcessOne takes one entry off the queue, and CancelAll makes waiting entries of
 * one id go unrun. The single-thread tests step the queue by hand and compare the recorded names.
 * The threaded ones pair each wake with one ProcessOne call on a runner thread, so the number of
 * posts must equal the count the runner was started with. The registration tests share one global
 * slot, which has to be emptied around each of them.
 */
#include "foundation/CThreadDispatcher.h"

#include "platform/process/ProcessSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <memory>
#include <semaphore>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records which entries ran, in order.
struct Trace {
    std::vector<std::string> ran;
    std::function<void()> Entry(std::string name)
    {
        // The callback holds a bare pointer to this trace, so the trace must still exist whenever
        // a queued entry can run.
        return [this, name] { ran.push_back(name); };
    }
};

TEST(ThreadDispatcher, CancelAllDropsOnlyThatIdsEntries)
{
    struct Case {
        uint32_t cancelled;
        std::vector<std::string> expected;
    };
    // Id 1 owns A and C, id 2 owns B, and id 7 owns nothing, so cancelling 7 must leave all three
    // to run.
    const Case cases[] = {
        {2, {"A", "C"}},
        {1, {"B"}},
        {7, {"A", "B", "C"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cancelled);
        CThreadDispatcher dispatcher;
        Trace trace;
        // Post hands back the id it was given, not a number for the single entry.
        EXPECT_EQ(dispatcher.Post(1, trace.Entry("A")), 1u);
        EXPECT_EQ(dispatcher.Post(2, trace.Entry("B")), 2u);
        EXPECT_EQ(dispatcher.Post(1, trace.Entry("C")), 1u);
        dispatcher.CancelAll(c.cancelled);

        // Each call consumes one entry, run or dropped.
        std::vector<size_t> runsAfterEachCall;
        for (int i = 0; i < 3; ++i) {
            dispatcher.ProcessOne();
            runsAfterEachCall.push_back(trace.ran.size());
        }
        EXPECT_EQ(trace.ran, c.expected);
        if (c.cancelled == 2) {
            // With id 2 cancelled, the first call runs A (1), the second uses up the dropped B
            // (still 1), and the third runs C (2). A caller making one call per wake therefore
            // stays in step with the queue.
            EXPECT_EQ(runsAfterEachCall, (std::vector<size_t>{1, 1, 2}));
        }
        dispatcher.ProcessOne(); // empty queue: nothing happens
        EXPECT_EQ(trace.ran, c.expected);
    }
}

TEST(ThreadDispatcher, WakeSignalFiresOncePerPostWithTheEntryQueued)
{
    CThreadDispatcher dispatcher;
    int wakes = 0;
    dispatcher.GetWakeSignal().connect([&] { ++wakes; });
    Trace trace;
    dispatcher.Post(3, trace.Entry("x"));
    dispatcher.Post(3, trace.Entry("y"));
    dispatcher.CancelAll(3);
    // Both wakes have been counted before any ProcessOne call, so the signal fires inside Post
    // itself.
    EXPECT_EQ(wakes, 2);
    dispatcher.ProcessOne();
    dispatcher.ProcessOne();
    EXPECT_EQ(wakes, 2); // running and cancelling never wake
    EXPECT_TRUE(trace.ran.empty());
}

TEST(ThreadDispatcher, EntryPostedWhileRunningWaitsForItsOwnTurn)
{
    CThreadDispatcher dispatcher;
    Trace trace;
    dispatcher.Post(0, [&] {
        trace.ran.push_back("outer");
        dispatcher.Post(0, trace.Entry("inner"));
    });
    // Queued before outer runs, so inner, posted from within outer, lands behind it: outer,
    // second, inner.
    dispatcher.Post(0, trace.Entry("second"));

    dispatcher.ProcessOne();
    EXPECT_EQ(trace.ran, (std::vector<std::string>{"outer"}));
    dispatcher.ProcessOne();
    dispatcher.ProcessOne();
    EXPECT_EQ(trace.ran, (std::vector<std::string>{"outer", "second", "inner"}));
}

// Unlike ProcessOne, a single ProcessAll call goes on until the queue is empty: it runs outer,
// passes over the cancelled entry and then runs inner, which did not exist when the call began.
TEST(ThreadDispatcher, ProcessAllRunsEntriesPostedDuringTheDrain)
{
    CThreadDispatcher dispatcher;
    Trace trace;
    dispatcher.Post(0, [&] {
        trace.ran.push_back("outer");
        dispatcher.Post(0, trace.Entry("inner"));
    });
    dispatcher.Post(5, trace.Entry("cancelled"));
    dispatcher.CancelAll(5);
    dispatcher.ProcessAll();
    EXPECT_EQ(trace.ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST(ThreadDispatcher, ThrowingEntryIsRemovedAndTheQueueGoesOn)
{
    CThreadDispatcher dispatcher;
    Trace trace;
    dispatcher.Post(0, [] { throw std::runtime_error("boom"); });
    dispatcher.Post(0, trace.Entry("next"));
    // The exception reaches the caller, yet the entry has already left the queue. Otherwise the
    // next call would throw again instead of running "next".
    EXPECT_THROW(dispatcher.ProcessOne(), std::runtime_error);
    dispatcher.ProcessOne();
    EXPECT_EQ(trace.ran, (std::vector<std::string>{"next"}));
}

TEST(ThreadDispatcher, DestructionDropsQueuedEntriesUnrun)
{
    auto token = std::make_shared<int>(0);
    bool ran = false;
    {
        CThreadDispatcher dispatcher;
        dispatcher.Post(0, [token, &ran] { ran = true; });
        // One reference is the local token and the other is the capture in the queued entry, so
        // Post leaves no further copy behind. Back at 1 after the scope, the entry was destroyed
        // without being run.
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(token.use_count(), 1);
}

// An object that cancels its id when it dies, kept alive only by its own entry.
struct CancelsOnDestruction {
    CancelsOnDestruction(CThreadDispatcher &dispatcher, uint32_t id, bool &destroyed)
        : dispatcher(dispatcher), id(id), destroyed(destroyed)
    {
    }
    CThreadDispatcher &dispatcher;
    uint32_t id;
    bool &destroyed;
    // Calls back into the dispatcher that is dropping the entry, using both operations that change
    // the queue. The post goes under id + 1 so that it is not an entry of the id being cancelled.
    ~CancelsOnDestruction()
    {
        dispatcher.CancelAll(id);
        dispatcher.Post(id + 1, [] {});
        destroyed = true;
    }
};

TEST(ThreadDispatcher, DroppedEntryReleasesItsCapturesOutsideTheLock)
{
    CThreadDispatcher dispatcher;
    bool destroyed = false;
    const uint32_t id = dispatcher.NewDispatchId();
    {
        auto owner = std::make_shared<CancelsOnDestruction>(dispatcher, id, destroyed);
        // Once this scope ends, the capture is the last owner, so dropping the entry is what runs
        // the destructor.
        dispatcher.Post(id, [owner] {});
    }
    dispatcher.CancelAll(id);
    dispatcher.ProcessOne(); // would deadlock if the capture died under the queue lock
    EXPECT_TRUE(destroyed);
}

TEST(ThreadDispatcher, DispatchIdsAreUniqueAcrossThreads)
{
    CThreadDispatcher dispatcher;
    constexpr int threads = 8;
    constexpr int perThread = 20000;
    // Sized before the threads start, so each thread appends to its own inner vector and the outer
    // one never moves.
    std::vector<std::vector<uint32_t>> taken(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                taken[t].push_back(dispatcher.NewDispatchId());
        });
    for (auto &t : pool)
        t.join();
    std::set<uint32_t> all;
    for (auto &ids : taken)
        all.insert(ids.begin(), ids.end());
    // 8 threads taking 20000 ids each give 160000 distinct values. With a lowest of 1 and a
    // highest of 160000 there are no gaps either, and the next id is 160001.
    EXPECT_EQ(all.size(), size_t(threads * perThread));
    // 0 is nobody's: anonymous posts go under it, and holders take it for none.
    EXPECT_EQ(*all.begin(), 1u);
    EXPECT_EQ(*all.rbegin(), uint32_t(threads * perThread));
    EXPECT_EQ(dispatcher.NewDispatchId(), uint32_t(threads * perThread + 1));
}

// Several posting threads and one runner that, like the shell's window, runs one
// entry per wake.
class CrossThread : public ::testing::Test {
protected:
    static constexpr int posters = 4;
    static constexpr int perPoster = 2000;

    struct Run {
        int poster;
        int sequence;
    };

    // Connects the wake slot and then starts the runner; call it before the first post, since an
    // earlier wake would not be counted. The runner makes exactly this many ProcessOne calls: with
    // fewer posts it would block in acquire and the later join would never return.
    void StartRunner(int entries)
    {
        dispatcher.GetWakeSignal().connect([this] {
            ++wakes;
            wakeups.release();
        });
        runner = std::thread([this, entries] {
            for (int i = 0; i < entries; ++i) {
                wakeups.acquire();
                dispatcher.ProcessOne();
            }
        });
    }

    // Per poster, the sequence numbers that ran, in running order.
    std::vector<std::vector<int>> RunsByPoster() const
    {
        // Reads runs without a lock, so call it after the runner has been joined. Grouping by
        // poster leaves out how the threads interleave, which is not fixed.
        std::vector<std::vector<int>> byPoster(posters);
        for (const Run &r : runs)
            byPoster[r.poster].push_back(r.sequence);
        return byPoster;
    }

    CThreadDispatcher dispatcher;
    // Counts wakes that arrive while the runner is busy, so none is lost between two acquires.
    std::counting_semaphore<> wakeups{0};
    // Atomic because the slot runs on whichever thread is posting.
    std::atomic<int> wakes{0};
    std::vector<Run> runs; // only the runner touches it
    // A test that starts it must join it, as destroying a joinable std::thread ends the program.
    std::thread runner;
};

TEST_F(CrossThread, EveryPostRunsOnceInEachPostersOrder)
{
    StartRunner(posters * perPoster);
    std::vector<std::thread> pool;
    for (int p = 0; p < posters; ++p)
        pool.emplace_back([this, p] {
            // One id per poster, so the order checked is that of a single id posted from a single
            // thread.
            const uint32_t id = dispatcher.NewDispatchId();
            for (int i = 0; i < perPoster; ++i)
                dispatcher.Post(id, [this, p, i] { runs.push_back({p, i}); });
        });
    for (auto &t : pool)
        t.join();
    runner.join();

    EXPECT_EQ(wakes.load(), posters * perPoster);
    std::vector<int> expected(perPoster);
    for (int i = 0; i < perPoster; ++i)
        expected[i] = i;
    for (const auto &sequence : RunsByPoster())
        EXPECT_EQ(sequence, expected);
}

TEST_F(CrossThread, CancelledIdsAreDroppedWhileOthersRunInOrder)
{
    // The runner is held inside the first entry while the posters post and cancel,
    // so every cancelled entry is still queued when its id is cancelled.
    std::latch postersDone(posters);
    dispatcher.GetWakeSignal().connect([] {}); // a second slot must not double the wakes
    // One blocking entry plus 4 * 2000 * 2 posts makes 16001. Cancelled entries count too, since
    // each still takes up one ProcessOne call.
    StartRunner(1 + posters * perPoster * 2);
    // The entry must run without the queue lock held: the posters need that lock to post and
    // cancel before they can count the latch down.
    dispatcher.Post(dispatcher.NewDispatchId(), [&] { postersDone.wait(); });

    std::vector<std::thread> pool;
    for (int p = 0; p < posters; ++p)
        pool.emplace_back([this, p, &postersDone] {
            const uint32_t kept = dispatcher.NewDispatchId();
            const uint32_t dropped = dispatcher.NewDispatchId();
            for (int i = 0; i < perPoster; ++i) {
                dispatcher.Post(kept, [this, p, i] { runs.push_back({p, i}); });
                dispatcher.Post(dropped, [this, p] { runs.push_back({p, -1}); });
            }
            dispatcher.CancelAll(dropped);
            // Counted after the cancel, so the runner moves on when all four posters have
            // cancelled their dropped ids.
            postersDone.count_down();
        });
    for (auto &t : pool)
        t.join();
    runner.join();

    EXPECT_EQ(wakes.load(), 1 + posters * perPoster * 2);
    std::vector<int> expected(perPoster);
    for (int i = 0; i < perPoster; ++i)
        expected[i] = i;
    for (const auto &sequence : RunsByPoster())
        EXPECT_EQ(sequence, expected); // no -1: nothing cancelled ran
}

// The registration is process-wide and shared by every test in this program.
class Registration : public ::testing::Test {
protected:
    // The slot keeps a bare pointer to a dispatcher local to some test, so it is emptied before
    // and after each one.
    void SetUp() override { CThreadDispatcher::Unregister(); }
    void TearDown() override { CThreadDispatcher::Unregister(); }
};

// With nothing registered, Find answers null while Current throws, so a caller picks the one that
// fits whether a dispatcher is required.
TEST_F(Registration, CurrentThrowsUntilRegisteredAndAfterUnregister)
{
    EXPECT_EQ(CThreadDispatcher::Find(), nullptr);
    EXPECT_THROW(CThreadDispatcher::Current(), std::exception);

    CThreadDispatcher ui;
    CThreadDispatcher::Register(&ui);
    EXPECT_EQ(CThreadDispatcher::Find(), &ui);
    EXPECT_EQ(CThreadDispatcher::Current(), &ui);

    CThreadDispatcher::Unregister();
    EXPECT_EQ(CThreadDispatcher::Find(), nullptr);
    EXPECT_THROW(CThreadDispatcher::Current(), std::exception);
    CThreadDispatcher::Unregister(); // nothing registered: no effect
    EXPECT_EQ(CThreadDispatcher::Find(), nullptr);
}

TEST_F(Registration, FirstRegistrationStaysAndEveryThreadSeesIt)
{
    CThreadDispatcher first;
    CThreadDispatcher second;
    // Registering null neither fills the slot nor blocks the real registration that follows.
    CThreadDispatcher::Register(nullptr);
    EXPECT_EQ(CThreadDispatcher::Find(), nullptr);
    CThreadDispatcher::Register(&first);
    // Ignored because the slot is already taken; replacing a dispatcher needs Unregister first.
    CThreadDispatcher::Register(&second);
    EXPECT_EQ(CThreadDispatcher::Current(), &first);

    CThreadDispatcher *seen = nullptr;
    // Joined before seen is read. A per-thread registration would make Current throw on this new
    // thread.
    std::thread([&] { seen = CThreadDispatcher::Current(); }).join();
    EXPECT_EQ(seen, &first);
}

TEST_F(Registration, LivesInTheProcessWideSlotSharedByEveryModule)
{
    // What another module's copy of the foundation would see or have stored.
    std::atomic<void *> &slot = platform::process::ProcessSlot("CThreadDispatcher/0");
    CThreadDispatcher ui;
    CThreadDispatcher::Register(&ui);
    EXPECT_EQ(slot.load(), &ui);

    CThreadDispatcher::Unregister();
    CThreadDispatcher other;
    // Written past Register, as another module would do it. Current must read the slot on every
    // call, since a cached pointer would still give ui or nothing.
    slot.store(&other);
    EXPECT_EQ(CThreadDispatcher::Current(), &other);
}

} // namespace
