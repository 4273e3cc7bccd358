#include "tavra/include/Ease.h"

#include <benchmark/benchmark.h>

using lodrin::fixed;

namespace {

// One evaluation per iteration, as an interpolation step makes it: t walks a
// 60-update run, so both halves of the InOut and OutIn curves are taken.
void BM_Ease(benchmark::State &state)
{
    const int32_t curve = int32_t(state.range(0));
    const fixed b = fixed::FromInt(-120);
    const fixed c = fixed::FromInt(480);
    const fixed d = fixed::FromInt(60);
    int t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavra::Ease(fixed::FromInt(t), b, c, d, curve));
        t = t == 60 ? 0 : t + 1;
    }
}
BENCHMARK(BM_Ease)->DenseRange(0, 40);

} // namespace
