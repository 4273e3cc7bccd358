// Creating the script state of an independent clip, in microseconds per state
// (created and closed), against the bare runtime state underneath it.
#include "platform/fs/CePath.h"
#include "platform/script/Script.h"
#include "tavra/include/Movie.h"
#include "tavra/include/Platform.h"
#include "tavra/include/ScriptHost.h"

#include <benchmark/benchmark.h>

namespace {

// A movie with the engine's platform and a path, as a loaded movie has.
class BenchMovie : public tavra::Movie {
public:
    BenchMovie()
    {
        m_platform = new tavra::Platform;
        Load(u"\\Windows\\Pages\\home.tavra", u"en-US", true);
    }
};

void BM_BareRuntimeState(benchmark::State &state)
{
    for (auto _ : state) {
        lua_State *L = platform::script::NewState();
        benchmark::DoNotOptimize(L);
        platform::script::Close(L);
    }
}
BENCHMARK(BM_BareRuntimeState)->Unit(benchmark::kMicrosecond);

void BM_ClipStateWithoutMovie(benchmark::State &state)
{
    for (auto _ : state) {
        lua_State *L = tavra::ScriptHost::CreateState(nullptr, {});
        benchmark::DoNotOptimize(L);
        tavra::ScriptHost::CloseState(L);
    }
}
BENCHMARK(BM_ClipStateWithoutMovie)->Unit(benchmark::kMicrosecond);

// What an independent clip pays on attach: the engine's module, the package path
// and the movie's globals.
void BM_ClipStateForMovie(benchmark::State &state)
{
    platform::fs::SetModulePath(u"\\Windows\\trelin.exe");
    BenchMovie movie;
    for (auto _ : state) {
        lua_State *L = tavra::ScriptHost::CreateState(&movie, {});
        benchmark::DoNotOptimize(L);
        tavra::ScriptHost::CloseState(L);
    }
}
BENCHMARK(BM_ClipStateForMovie)->Unit(benchmark::kMicrosecond);

} // namespace
