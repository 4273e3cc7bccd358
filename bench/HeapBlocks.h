#pragma once
// Counts the heap blocks a benchmark program takes. Every heap block of the
// process comes from mimalloc (operator new and the script runtime alike); the
// program's own definitions below come first in symbol lookup, so they count
// each block and hand the call on. Include this in one source of a program only.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace benchheap {

inline std::atomic<long> g_blocks{0};

template <class F>
F Next(const char *name)
{
    static_assert(sizeof(F) == sizeof(void *));
    void *symbol = dlsym(RTLD_NEXT, name);
    F function;
    std::copy_n(reinterpret_cast<const char *>(&symbol), sizeof symbol, reinterpret_cast<char *>(&function));
    return function;
}

// Blocks taken so far.
inline long Blocks() { return g_blocks.load(); }

// The blocks taken since `before`, per iteration of the benchmark.
inline void ReportBlocksPerFrame(benchmark::State &state, long before)
{
    state.counters["blocks_per_frame"] = benchmark::Counter(double(Blocks() - before) / double(state.iterations()));
}

} // namespace benchheap

extern "C" {
void *mi_malloc(size_t size)
{
    static auto next = benchheap::Next<void *(*)(size_t)>("mi_malloc");
    benchheap::g_blocks.fetch_add(1, std::memory_order_relaxed);
    return next(size);
}
void *mi_malloc_aligned(size_t size, size_t alignment)
{
    static auto next = benchheap::Next<void *(*)(size_t, size_t)>("mi_malloc_aligned");
    benchheap::g_blocks.fetch_add(1, std::memory_order_relaxed);
    return next(size, alignment);
}
void *mi_realloc(void *p, size_t size)
{
    static auto next = benchheap::Next<void *(*)(void *, size_t)>("mi_realloc");
    if (!p)
        benchheap::g_blocks.fetch_add(1, std::memory_order_relaxed);
    return next(p, size);
}
}
