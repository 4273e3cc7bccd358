// Cost of one script-to-native call through the binding runtime, per call.
#include "foundation/SwigBinding.h"
#include "platform/script/Script.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

class Counter {
public:
    int32_t GetValue() const { return m_value; }
    void Add(int32_t amount) { m_value += amount; }
    virtual ~Counter() = default;

private:
    int32_t m_value = 0;
};

struct Padding {
    virtual ~Padding() = default;
    int64_t padding = 0;
};

class DerivedCounter : public Padding, public Counter {};

lodrin::swig::Module &BenchModule()
{
    static lodrin::swig::Module module("bench");
    return module;
}

using namespace lodrin::swig;

const ClassBinding<Counter> s_counter(BenchModule(), {
    .name = "Counter",
    .pretty = "Counter *",
    .constructor = Constructor<Counter>,
    .destructor = DeleteObject<Counter>,
    .methods = {{"GetValue", Method<&Counter::GetValue>}, {"Add", Method<&Counter::Add>}},
    .attributes = {{"value", Method<&Counter::GetValue>, nullptr}},
});

const ClassBinding<DerivedCounter> s_derived(BenchModule(), {
    .name = "DerivedCounter",
    .pretty = "DerivedCounter *",
    .constructor = Constructor<DerivedCounter>,
    .destructor = DeleteObject<DerivedCounter>,
    .bases = {Base<DerivedCounter, Counter>("Counter *")},
});

// The floor: a plain C function that reads the userdata itself.
int RawAdd(lua_State *L)
{
    auto *v = static_cast<Value *>(lua_touserdata(L, 1));
    static_cast<Counter *>(v->object)->Add(platform::script::ToInteger(L, 2));
    return 0;
}

constexpr int kCallsPerIteration = 1000;

void RunLoop(benchmark::State &state, const char *setup, const char *body)
{
    lua_State *L = platform::script::NewState();
    BenchModule().Open(L);
    lua_register(L, "RawAdd", &RawAdd);
    const std::string code = std::string(setup) + " return function() for i = 1, " + std::to_string(kCallsPerIteration) +
                             " do " + body + " end end";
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
    state.counters["per_call"] = benchmark::Counter(
        kCallsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    platform::script::Close(L);
}

void BM_RawCFunction(benchmark::State &state) { RunLoop(state, "local c = Counter() local raw = RawAdd", "raw(c, 1)"); }
void BM_BoundMethod(benchmark::State &state) { RunLoop(state, "local c = Counter()", "c:Add(1)"); }
void BM_BoundMethodLookedUpOnce(benchmark::State &state)
{
    RunLoop(state, "local c = Counter() local add = c.Add", "add(c, 1)");
}
void BM_BoundMethodThroughBaseCast(benchmark::State &state) { RunLoop(state, "local c = DerivedCounter()", "c:Add(1)"); }
void BM_AttributeRead(benchmark::State &state) { RunLoop(state, "local c = Counter() local x", "x = c.value"); }

BENCHMARK(BM_RawCFunction);
BENCHMARK(BM_BoundMethod);
BENCHMARK(BM_BoundMethodLookedUpOnce);
BENCHMARK(BM_BoundMethodThroughBaseCast);
BENCHMARK(BM_AttributeRead);

} // namespace
