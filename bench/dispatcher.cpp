// Dispatcher throughput: ns per entry posted and run, on one thread and with
// several posting threads feeding one runner that, like the shell's window, runs
// one entry per wake.
#include "foundation/CThreadDispatcher.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <semaphore>
#include <thread>

namespace {

constexpr int kBatch = 64;

// Post a batch, then run it: the movie's dispatcher pattern.
void BM_PostThenProcessOne(benchmark::State &state)
{
    CThreadDispatcher dispatcher;
    int wakes = 0;
    if (state.range(0))
        dispatcher.GetWakeSignal().connect([&wakes] { ++wakes; });
    const uint32_t id = dispatcher.NewDispatchId();
    int ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            dispatcher.Post(id, [&ran] { ++ran; });
        for (int i = 0; i < kBatch; ++i)
            dispatcher.ProcessOne();
    }
    benchmark::DoNotOptimize(ran);
    benchmark::DoNotOptimize(wakes);
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetLabel(state.range(0) ? "wake slot" : "no slot");
}
BENCHMARK(BM_PostThenProcessOne)->Arg(0)->Arg(1);

void BM_PostThenProcessAll(benchmark::State &state)
{
    CThreadDispatcher dispatcher;
    int ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            dispatcher.Post(0, [&ran] { ++ran; });
        dispatcher.ProcessAll();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PostThenProcessAll);

// Cancelling one object's entries costs the same however many others are queued.
void BM_CancelAmongQueued(benchmark::State &state)
{
    CThreadDispatcher dispatcher;
    for (int64_t i = 0; i < state.range(0); ++i)
        dispatcher.Post(uint32_t(i + 1), [] {});
    for (auto _ : state)
        dispatcher.CancelAll(uint32_t(state.range(0) / 2));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CancelAmongQueued)->Arg(16)->Arg(4096)->Arg(65536);

// Several posting threads; one runner thread woken once per post.
struct Shared {
    CThreadDispatcher dispatcher;
    std::counting_semaphore<> wakeups{0};
    std::atomic<bool> stop{false};
    std::thread runner;

    Shared()
    {
        dispatcher.GetWakeSignal().connect([this] { wakeups.release(); });
        runner = std::thread([this] {
            for (;;) {
                wakeups.acquire();
                if (stop.load(std::memory_order_acquire))
                    return;
                dispatcher.ProcessOne();
            }
        });
    }
    ~Shared()
    {
        stop.store(true, std::memory_order_release);
        wakeups.release();
        runner.join();
    }
};

std::unique_ptr<Shared> g_shared;

void BM_PostFromThreadsToOneRunner(benchmark::State &state)
{
    if (state.thread_index() == 0)
        g_shared = std::make_unique<Shared>();
    // Setup by thread 0 is finished before any thread enters the loop.
    std::atomic<int> ran{0};
    int target = 0;
    for (auto _ : state) {
        const uint32_t id = g_shared->dispatcher.NewDispatchId();
        for (int i = 0; i < kBatch; ++i)
            g_shared->dispatcher.Post(id, [&ran] { ran.fetch_add(1, std::memory_order_release); });
        target += kBatch;
        while (ran.load(std::memory_order_acquire) < target)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    if (state.thread_index() == 0) {
        // Every thread waited for its own entries, so the queue holds nothing of theirs.
        g_shared.reset();
    }
}
BENCHMARK(BM_PostFromThreadsToOneRunner)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

} // namespace
