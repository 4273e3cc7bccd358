// The cost of one idle pass of the movie's loop: no dispatcher request, no update
// due, so the pass only reads the clock and sleeps. The fake clock stands in for
// the 1 ms sleep (it moves the fake time instead of blocking), and the time the
// sleep added is taken back so that no update ever becomes due. What remains is
// the pass itself plus two atomic adds on the fake clock.
#include "foundation/CThreadDispatcher.h"
#include "platform/clock/Clock.h"
#include "tavra/include/Movie.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/Stage.h"

#include <benchmark/benchmark.h>

#include <boost/intrusive_ptr.hpp>

namespace {

class NullStage : public tavra::Stage {
public:
    bool BeginScene(tavra::RenderContext *) override { return true; }
};

void IdlePass(benchmark::State &state, bool ownDispatcher)
{
    platform::clock::SetFake(true);
    boost::intrusive_ptr<tavra::Movie> movie(new tavra::Movie);
    if (ownDispatcher) {
        movie->Initialize(nullptr);
        movie->GetDispatcher();
    }
    NullStage stage;
    tavra::RenderContext context;
    for (auto _ : state) {
        benchmark::DoNotOptimize(movie->UpdateAndRender(&stage, &context));
        platform::clock::AdvanceFake(-1'000'000);
    }
    movie.reset();
    platform::clock::SetFake(false);
}

void BM_IdlePass(benchmark::State &state) { IdlePass(state, false); }
void BM_IdlePassWithOwnDispatcher(benchmark::State &state) { IdlePass(state, true); }

BENCHMARK(BM_IdlePass);
BENCHMARK(BM_IdlePassWithOwnDispatcher);

} // namespace
