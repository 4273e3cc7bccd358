// One update pass of the asset tree over many plain assets, in the steady state
// (every asset already loaded): the cost of the per-asset frame-window step, and
// after the table how it grows from 1,000 to 10,000 assets.
#include "tavra/include/Asset.h"
#include "tavra/include/ChildList.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/UpdateContext.h"
#include "bench/ScalingReport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class Plain : public tavra::Asset {
public:
    Plain() { AddType(u"Node"); }
};

class Root : public tavra::Asset {
public:
    Root() { RegisterList(Bstrlib::BString(u"Node"), std::make_shared<tavra::ChildList<Plain>>(m_nodes)); }
    ~Root() override
    {
        for (Plain *node : m_nodes)
            delete node;
    }

private:
    std::vector<Plain *> m_nodes;
};

void UpdatePass(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    tavra::MovieClip clip;
    Root root;
    for (int i = 0; i < count; ++i)
        root.Attach(new Plain);
    tavra::ObjectContext context;
    context.clip = &clip;
    root.OnAttached(context);
    tavra::UpdateContext update;
    root.Update(update);

    for (auto _ : state) {
        root.Update(update);
        benchmark::ClobberMemory();
    }
    state.counters["us_per_asset"] = benchmark::Counter(static_cast<double>(state.iterations()) * count / 1e6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(UpdatePass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchscaling::Run(argc, argv, "us_per_asset", {{"UpdatePass/1000", "UpdatePass/10000"}});
}
