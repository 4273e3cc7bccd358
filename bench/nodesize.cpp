// What one scene object costs in memory once created, attached under a playing
// clip and updated once (so that it is loaded): heap bytes and allocations per
// object, counted by this program's own global operator new, next to the object's
// sizeof. The bare asset is the reference every node builds on; "goal" is the
// per-object budget for the node classes.
#include "tavra/include/Asset.h"
#include "tavra/include/ChildList.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/ObjectContext.h"
#include "tavra/include/UpdateContext.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace {

// Net totals of the blocks alive now, for the whole program: Allocate adds, Release subtracts.
// Memory taken and given back between two readings cancels out, so a difference shows only what is
// still held. Atomic because any thread may allocate.
std::atomic<long long> g_bytes{0};
std::atomic<long long> g_allocations{0};

// Puts a header of sizeof(std::max_align_t) bytes before each block to keep the requested size for
// Release. A header of that size leaves the returned pointer aligned for any ordinary type. A
// request for 100 bytes adds 100 to g_bytes; the header is not counted.
void *Allocate(std::size_t size)
{
    // Requested sizes, not the allocator's rounding: the figure is ours to shrink.
    void *p = std::malloc(size + sizeof(std::max_align_t));
    if (!p)
        throw std::bad_alloc();
    *static_cast<std::size_t *>(p) = size;
    g_bytes += static_cast<long long>(size);
    ++g_allocations;
    return static_cast<char *>(p) + sizeof(std::max_align_t);
}

void Release(void *p) noexcept
{
    // Deleting null is legal and must stop here, before the step back to a header that does not
    // exist.
    if (!p)
        return;
    char *block = static_cast<char *>(p) - sizeof(std::max_align_t);
    // The size has to be read before the block is freed.
    g_bytes -= static_cast<long long>(*reinterpret_cast<std::size_t *>(block));
    --g_allocations;
    std::free(block);
}

} // namespace

void *operator new(std::size_t size) { return Allocate(size); }
void *operator new[](std::size_t size) { return Allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    // Allocate throws on failure, and an exception leaving a noexcept function would end the
    // program.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void *p) noexcept { Release(p); }
void operator delete[](void *p) noexcept { Release(p); }
// The size passed in is ignored, since the header already holds the one that was counted.
void operator delete(void *p, std::size_t) noexcept { Release(p); }
void operator delete[](void *p, std::size_t) noexcept { Release(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { Release(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { Release(p); }

namespace {

constexpr int kObjects = 1000;

class PlainAsset : public tavra::Asset {
public:
    PlainAsset() { AddType(u"Asset"); }
};

// Holds plain assets the way a clip holds nodes.
class AssetRoot : public tavra::Asset {
public:
    AssetRoot() { RegisterList(Bstrlib::BString(u"Asset"), std::make_shared<tavra::ChildList<PlainAsset>>(m_assets)); }
    ~AssetRoot() override
    {
        for (PlainAsset *asset : m_assets)
            delete asset;
    }

private:
    // Owning pointers: the destructor deletes whatever is in here.
    std::vector<PlainAsset *> m_assets;
};

// Reports the last iteration's figures, as each pass overwrites bytes and allocations. Growth of
// 900,000 bytes over the 1,000 objects gives 900 a object.
template <class T, class Parent>
void Measure(benchmark::State &state, std::size_t objectSize, double goal)
{
    long long bytes = 0;
    long long allocations = 0;
    for (auto _ : state) {
        tavra::MovieClip clip;
        clip.SetDuration(1000);
        Parent parent;
        Parent *root = &parent;
        // Must be if constexpr: with AssetRoot as Parent the assignment would not compile. With
        // MovieClip the separate parent stays unused.
        if constexpr (std::is_same_v<Parent, tavra::MovieClip>)
            root = &clip;
        tavra::ObjectContext context;
        context.clip = &clip;
        // Read after the clip, parent and context exist, so their own construction is left out.
        // What the parent allocates to hold its children is included and shared among the objects.
        const long long bytesBefore = g_bytes;
        const long long allocationsBefore = g_allocations;
        for (int i = 0; i < kObjects; ++i) {
            T *object = new T;
            object->SetDuration(1000);
            root->Attach(object);
        }
        root->OnAttached(context);
        tavra::UpdateContext update;
        root->Update(update);
        // Read while the objects and update are still alive; after the scope ends their memory
        // would be gone from the totals.
        bytes = g_bytes - bytesBefore;
        allocations = g_allocations - allocationsBefore;
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes) / kObjects;
    state.counters["allocs"] = static_cast<double>(allocations) / kObjects;
    state.counters["sizeof"] = static_cast<double>(objectSize);
    if (goal > 0)
        state.counters["goal"] = goal;
}

// A goal of 0 leaves the "goal" counter out.
void BM_AssetHeap(benchmark::State &state) { Measure<PlainAsset, AssetRoot>(state, sizeof(PlainAsset), 0); }
void BM_NodeHeap(benchmark::State &state) { Measure<tavra::Node, tavra::MovieClip>(state, sizeof(tavra::Node), 1000); }
void BM_SpriteHeap(benchmark::State &state)
{
    Measure<tavra::GLESSprite2D, tavra::MovieClip>(state, sizeof(tavra::GLESSprite2D), 1500);
}

} // namespace

BENCHMARK(BM_AssetHeap)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeHeap)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteHeap)->Iterations(3)->Unit(benchmark::kMillisecond);
