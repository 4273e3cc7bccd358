// Event firing: native handlers, and the native-to-script call of a script handler.
#include "foundation/Event.h"
#include "foundation/LuaStateRecord.h"
#include "platform/script/Script.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Counter {
    int total = 0;
    void Add(int value) { total += value; }
};

void FireNative(benchmark::State &state)
{
    const int handlers = static_cast<int>(state.range(0));
    // Sized in full before connecting, because each connection is given the address of an element
    // and later growth could move them.
    std::vector<Counter> counters(static_cast<size_t>(handlers));
    lodrin::event<void(int)> ev;
    for (Counter &c : counters)
        ev.Connect(&c, &Counter::Add);
    for (auto _ : state)
        ev.invoke(1);
    benchmark::DoNotOptimize(counters.front().total);
    // Elapsed time divided by iterations times handlers: 1000 firings of 100 handlers share the
    // time over 100000 calls, so the three sizes can be compared directly.
    state.counters["ns_per_handler"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * handlers,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FireNative)->Arg(1)->Arg(10)->Arg(100);

void FireScript(benchmark::State &state)
{
    lua_State *L = platform::script::NewState();
    lodrin::LuaStateRecord record{L, nullptr, +[](tavra::Movie *, bool) {}, nullptr};
    lua_setawesomedata(L, &record);
    // Running the chunk leaves the handler function at stack index 1 and the table pushed next
    // lands at 2; connect picks them by those numbers.
    luaL_dostring(L, "return function(self, n) last = n end");
    lua_newtable(L);
    lodrin::event<void(int)> ev;
    ev.connect(lodrin::LuaObjectRef(L, 1), lodrin::LuaObjectRef(L, 2));
    lua_settop(L, 0);
    for (auto _ : state)
        ev.invoke(7);
    // The handler's only effect is this global, so it must hold the 7 that was fired.
    lua_getglobal(L, "last");
    if (platform::script::ToInteger(L, -1) != 7)
        state.SkipWithError("the script handler did not run");
    platform::script::Close(L);
}
BENCHMARK(FireScript);

} // namespace
