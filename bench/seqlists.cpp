// Sequential lists: frame cost of scrolling a grouped list of 100,000 entries
// against the same list of 100 (virtualisation makes them equal), heap blocks
// taken per frame, the longest clean-up slice, and a script call on a generator
// against a bare C function.
#include "bench/BenchHost.h"
#include "bench/HeapBlocks.h"
#include "foundation/OutParam.h"
#include "foundation/SwigRuntime.h"
#include "platform/clock/Clock.h"
#include "platform/script/Script.h"
#include "tavra/include/ComponentListItem.h"
#include "tavra/include/Library.h"
#include "tavra/include/ListSequentialGenerator.h"
#include "tavra/include/Platform.h"
#include "tavra/include/SequentialLayout.h"
#include "tavra/include/VectorNotify.h"
#include "tavra/swig/tavraluabindings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using tavra::IListItem;
using tavra::Vector3F;

long g_itemBlocks = 0;
void MakeItem(void *, const int &, out_param<IListItem *> item, out_param<bool> handled)
{
    const long before = benchheap::Blocks();
    item.set(new tavra::ComponentListItem);
    g_itemBlocks += benchheap::Blocks() - before;
    handled.set(true);
}
bool Headers(void *, out_param<bool> handled)
{
    handled.set(true);
    return true;
}
// A group of ten entries under each header.
int Tens(void *, const int &value, const int &previous) { return value / 10 != previous / 10; }

// A grouped list of `count` entries on a sequential layout: 40 units per item,
// 20 per header, a viewport of 600.
struct List {
    explicit List(int count) : data(new VectorNotify<int>), library(new tavra::Library)
    {
        for (int i = 0; i < count; ++i)
            data->push_back(i);
        generator = std::make_unique<tavra::SequentialItemGeneratorBase<int>>(data.get());
        generator->ExtendInternalCreateNode.Connect(static_cast<void *>(nullptr), &MakeItem);
        generator->ExtendInternalCreateHeader.Connect(static_cast<void *>(nullptr), &MakeItem);
        generator->ExtendCanCreateHeaders.Connect(static_cast<void *>(nullptr), &Headers);
        generator->ScriptGroupFunction.Connect(static_cast<void *>(nullptr), &Tens);
        generator->SetRecycleItems(true);
        generator->SetRecycleHeaders(true);
        generator->Initialize(&host, &platform, library.get());
        layout.SetItemSize(Vector3F(480.0f, 40.0f, 0.0f));
        layout.SetHeaderSize(Vector3F(480.0f, 20.0f, 0.0f));
        layout.Initialize(generator.get(), &host);
        layout.Update();
    }
    ~List()
    {
        layout.Finalize();
        generator->Reset();
        generator->Finalize();
    }

    // One frame: the finger moves the list, the layout follows, the movie's
    // dispatcher gets its pass.
    void Frame(float delta)
    {
        layout.ApplyScrollDelta(Vector3F(0.0f, delta, 0.0f));
        layout.Update();
        host.dispatcher.ProcessOne();
    }

    boost::intrusive_ptr<VectorNotify<int>> data;
    BenchHost host;
    tavra::Platform platform;
    boost::intrusive_ptr<tavra::Library> library;
    std::unique_ptr<tavra::SequentialItemGeneratorBase<int>> generator;
    tavra::SequentialLayout layout;
};

// Back and forth over 60 items' worth, so both sizes scroll the same distance.
// With the second argument set, clean-up is held off for the whole scroll, so
// the dispatcher sees no slice at all.
void BM_ScrollFrame(benchmark::State &state)
{
    List list(static_cast<int>(state.range(0)));
    if (state.range(1))
        list.generator->HintDelayVirtualization();
    constexpr int kLeg = 300;
    int frame = 0;
    for (int i = 0; i < 2 * kLeg; ++i)  // warm up: every entry of the path realised once
        list.Frame(++frame % (2 * kLeg) < kLeg ? 8.0f : -8.0f);
    const long before = benchheap::Blocks();
    for (auto _ : state)
        list.Frame(++frame % (2 * kLeg) < kLeg ? 8.0f : -8.0f);
    benchheap::ReportBlocksPerFrame(state, before);
    state.counters["realized"] = list.generator->GetRealizedItemCount();
    state.SetLabel(std::to_string(state.range(0)) + " entries" + (state.range(1) ? ", clean-up held off" : ""));
    if (state.range(1))
        list.generator->HintEnableVirtualization();
}
BENCHMARK(BM_ScrollFrame)->Args({100, 0})->Args({100000, 0})->Args({100000, 1});

// One way only, as a long fling through a large list: entries keep arriving at
// the tail while those leaving the head wait for the list to be still.
void BM_SteadyScrollAllocations(benchmark::State &state)
{
    List list(100000);
    for (int i = 0; i < 100; ++i)
        list.Frame(8.0f);
    const long before = benchheap::Blocks();
    for (auto _ : state)
        list.Frame(8.0f);
    benchheap::ReportBlocksPerFrame(state, before);
    state.counters["pending"] = list.generator->GetRealizedItemCount();
}
BENCHMARK(BM_SteadyScrollAllocations)->Iterations(3000);

// One way through the whole list of 100,000 entries, 400 units (ten rows) a
// frame, as a fast fling goes. The
// blocks that the item handler takes for each new entry are the page's own;
// those the generator, the layout and the host take are the engine's.
void BM_OneWayThroughList(benchmark::State &state)
{
    List list(100000);
    list.Frame(400.0f);
    const long before = benchheap::Blocks();
    const long itemsBefore = g_itemBlocks;
    for (auto _ : state)
        list.Frame(400.0f);
    const double frames = double(state.iterations());
    const double items = double(g_itemBlocks - itemsBefore);
    benchheap::ReportBlocksPerFrame(state, before);
    state.counters["item_blocks_per_frame"] = items / frames;
    state.counters["engine_blocks_per_frame"] = (double(benchheap::Blocks() - before) - items) / frames;
    state.counters["last_index"] = list.generator->GetRealizedItemCount();
}
// tools/check-benchmarks only checks that it still measures: a short way there.
BENCHMARK(BM_OneWayThroughList)
    ->Iterations(std::getenv("TRELIN_BENCH_BRIEF") ? 200 : 9500)
    ->Unit(benchmark::kMicrosecond);

// A fling of 30 units per frame into a fresh list of 100,000 entries: frames
// until the list is at rest, and the cost of the whole glide.
void BM_FlingToRest(benchmark::State &state)
{
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<List>(100000);
        state.ResumeTiming();
        list->layout.ApplyMomentum(Vector3F(0.0f, 30.0f, 0.0f));
        int n = 0;
        do {
            list->layout.Update();
            list->host.dispatcher.ProcessOne();
            ++n;
        } while (list->layout.IsScrolling() && n < 10000);
        frames += n;
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["frames_to_rest"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FlingToRest)->Unit(benchmark::kMicrosecond)->Iterations(50);

// Clean-up after a long fling: the slices that empty the pending entries, each
// timed on its own. The longest one is the figure that matters (under 20 ms).
void BM_CleanupSlices(benchmark::State &state)
{
    double longest = 0.0;
    double slices = 0.0;
    double removed = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<List>(100000);
        list->generator->SetCleanupIdleDelay(0);
        list->generator->HintDelayVirtualization();
        for (int i = 0; i < static_cast<int>(state.range(0)); ++i)
            list->Frame(8.0f);
        const int before = list->generator->GetRealizedItemCount();
        list->generator->HintEnableVirtualization();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // still for longer than the delay
        state.ResumeTiming();
        for (int pass = 0; pass < 1000 && list->generator->GetHeadIndex() > 0; ++pass) {
            const auto start = std::chrono::steady_clock::now();
            list->host.dispatcher.ProcessOne();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longest = std::max(longest, ms);
            slices += 1;
        }
        state.PauseTiming();
        removed += before - list->generator->GetRealizedItemCount();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["longest_slice_ms"] = longest;
    state.counters["slices"] = benchmark::Counter(slices, benchmark::Counter::kAvgIterations);
    state.counters["entries_removed"] = benchmark::Counter(removed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CleanupSlices)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor of a script call: a C function that reads the userdata itself.
int BareCount(lua_State *L)
{
    auto *value = static_cast<lodrin::swig::Value *>(lua_touserdata(L, 1));
    lua_pushinteger(L, static_cast<tavra::ISequentialItemGenerator *>(value->object)->GetRealizedItemCount());
    return 1;
}

constexpr int kCalls = 1000;

void RunScript(benchmark::State &state, const char *body)
{
    lua_State *L = platform::script::NewState();
    luaopen_tavra(L);
    lua_register(L, "BareCount", &BareCount);
    const std::string code = std::string("data = VectorNotifyint() data:push_back(1) gen = LUASequentialGeneratorint(data)\n"
                                         "local g = gen return function() for i = 1, ") +
                             std::to_string(kCalls) + " do " + body + " end end";
    if (luaL_dostring(L, code.c_str()) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        platform::script::Close(L);
        return;
    }
    const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    platform::script::Close(L);
}

void BM_ScriptMethodCall(benchmark::State &state) { RunScript(state, "g:GetRealizedItemCount()"); }
BENCHMARK(BM_ScriptMethodCall);

void BM_BareCFunctionCall(benchmark::State &state) { RunScript(state, "BareCount(g)"); }
BENCHMARK(BM_BareCFunctionCall);

} // namespace
