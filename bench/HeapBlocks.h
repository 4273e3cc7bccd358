#pragma once
// Heap blocks per benchmark frame, on the counting hook of tests/support.
// Include this in one source of a program only.
#include "tests/support/HeapBlockCounter.h"

#include <benchmark/benchmark.h>

namespace benchheap {

// Blocks taken so far.
inline long Blocks() { return heapcount::Blocks(); }

// The blocks taken since `before`, per iteration of the benchmark.
inline void ReportBlocksPerFrame(benchmark::State &state, long before)
{
    state.counters["blocks_per_frame"] = benchmark::Counter(double(Blocks() - before) / double(state.iterations()));
}

} // namespace benchheap
