// Random-access lists on the tile layout: frame cost of scrolling a list of
// 100,000 items against the same list of 100 (virtualisation makes them equal),
// heap blocks taken per frame in a steady scroll, the longest item-creation
// pass and clean-up slice, and the frames a fling takes to come to rest.
#include "bench/BenchHost.h"
#include "bench/HeapBlocks.h"
#include "tavra/include/ComponentListItem.h"
#include "tavra/include/ItemGeneratorBase.h"
#include "tavra/include/TileLayout.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/include/VectorNotify.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using tavra::IListItem;
using tavra::Vector3F;
using Clock = std::chrono::steady_clock;

class Generator : public tavra::ItemGeneratorBase<int> {
public:
    using ItemGeneratorBase<int>::ItemGeneratorBase;
    lodrin::SwigScriptObject CreateScriptObject() override { return {}; }

protected:
    IListItem *CreateItem(const int *) override { return new tavra::ComponentListItem; }
};

// Tiles of 160 x 80 over a viewport of 480 x 600: three columns, eight rows.
struct List {
    explicit List(int count, bool recycle = true) : data(new VectorNotify<int>)
    {
        for (int i = 0; i < count; ++i)
            data->push_back(i);
        generator = std::make_unique<Generator>(data.get());
        generator->SetRecycleItems(recycle);
        generator->Initialize(&host, reinterpret_cast<tavra::Platform *>(&host),
                              reinterpret_cast<tavra::Library *>(&host));
        layout.SetItemSize(Vector3F(160.0f, 80.0f, 0.0f));
        layout.DisableMomentum();
        layout.Initialize(generator.get(), &host);
        layout.Update();
    }
    ~List()
    {
        layout.Finalize();
        generator->Finalize();
    }

    // One frame: the dispatcher's pass, then the layout and the item updates.
    void Frame(float delta)
    {
        host.dispatcher.ProcessOne();
        if (delta != 0.0f)
            layout.ApplyScrollDelta(Vector3F(0.0f, delta, 0.0f));
        layout.Update();
        layout.UpdateChildren(context);
    }

    boost::intrusive_ptr<VectorNotify<int>> data;
    BenchHost host;
    std::unique_ptr<Generator> generator;
    tavra::TileLayout layout;
    tavra::UpdateContext context;
};

// Back and forth over 20 rows' worth (less than the short list's range), so
// both sizes scroll the same distance and neither meets an end.
// With the second argument set, clean-up is held off for the whole scroll.
void BM_ScrollFrame(benchmark::State &state)
{
    List list(static_cast<int>(state.range(0)));
    if (state.range(1))
        list.generator->HintDelayVirtualization();
    constexpr int kLeg = 200;
    int frame = 0;
    auto step = [&] { return ++frame % (2 * kLeg) < kLeg ? 8.0f : -8.0f; };
    for (int i = 0; i < 2 * kLeg; ++i)
        list.Frame(step());
    const long before = benchheap::Blocks();
    for (auto _ : state)
        list.Frame(step());
    benchheap::ReportBlocksPerFrame(state, before);
    state.counters["realized"] = list.generator->GetRealizedCount();
    state.SetLabel(std::to_string(state.range(0)) + " items" + (state.range(1) ? ", clean-up held off" : ""));
    if (state.range(1))
        list.generator->HintEnableVirtualization();
}
BENCHMARK(BM_ScrollFrame)->Args({100, 0})->Args({100000, 0})->Args({100000, 1});

// One way only, a long drag through a large list with recycling.
void BM_SteadyScrollAllocations(benchmark::State &state)
{
    List list(100000);
    for (int i = 0; i < 200; ++i)
        list.Frame(8.0f);
    const long before = benchheap::Blocks();
    for (auto _ : state)
        list.Frame(8.0f);
    benchheap::ReportBlocksPerFrame(state, before);
}
BENCHMARK(BM_SteadyScrollAllocations)->Iterations(3000);

// The longest pass that makes a screenful of new items (a jump into unseen rows,
// no pool) and the longest clean-up slice that destroys them again.
void BM_CreationAndCleanupSlices(benchmark::State &state)
{
    List list(100000, false);
    list.generator->SetCleanupIdleDelay(0);
    list.generator->SetMaximumItemsPendingCleanup(1000);
    double longestCreation = 0.0, longestSlice = 0.0;
    int jump = 0;
    for (auto _ : state) {
        jump = (jump + 97) % 3000;
        list.layout.JumpToIndex(jump * 30, tavra::ListAlignment::Top, tavra::ListAlignmentOptions::Snap);
        auto start = Clock::now();
        list.layout.Update();
        longestCreation = std::max(longestCreation, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // The view moves away: what it showed is cleaned up slice by slice.
        while (!list.generator->GetPendingCleanup().empty()) {
            start = Clock::now();
            list.host.dispatcher.ProcessOne();
            longestSlice = std::max(longestSlice, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    state.counters["longest_creation_ms"] = longestCreation;
    state.counters["longest_slice_ms"] = longestSlice;
}
BENCHMARK(BM_CreationAndCleanupSlices)->Iterations(200);

// A fling of 60 units per frame, then frames until the list rests.
void BM_FlingToRest(benchmark::State &state)
{
    List list(100000);
    list.layout.EnableMomentum();
    double frames = 0.0;
    for (auto _ : state) {
        list.layout.ApplyMomentum(Vector3F(0.0f, state.range(0) ? -60.0f : 60.0f, 0.0f));
        int n = 0;
        do {
            list.Frame(0.0f);
            ++n;
        } while (list.layout.IsScrolling() && n < 10000);
        frames = n;
        if (!state.range(0))
            list.layout.SetScrollOffset(Vector3F(0.0f, 30000.0f, 0.0f));
    }
    state.counters["frames_to_rest"] = frames;
    state.SetLabel(state.range(0) ? "past the top: the spring pulls it back" : "mid-list");
}
BENCHMARK(BM_FlingToRest)->Arg(0)->Arg(1);

} // namespace
