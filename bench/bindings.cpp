// Cost of one script-to-native call through the binding runtime, per call, with
// its floor (a bare lua_CFunction doing the same work in the same state).
#include "foundation/SwigBinding.h"
#include "platform/script/Script.h"
#include "tavra/include/Vector3.h"
#include "tavra/swig/tavraluabindings.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// Placed as the first base, it pushes the second base away from the start of the object. With
// 8-byte pointers it takes 16 bytes (vtable pointer and padding), so a Counter inside a
// DerivedCounter starts at offset 16, and a cast between the two must change the pointer.
struct Padding {
    virtual ~Padding() = default;
    int64_t padding = 0;
};

class DerivedCounter : public Padding, public Counter {};

// The bindings below call this while statics are still being initialised; a function-local static
// is built at the first call, so the module exists before the first binding uses it.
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

// Lists no methods of its own: Add is found through the base entry, whose string matches the
// pretty name of the Counter binding.
const ClassBinding<DerivedCounter> s_derived(BenchModule(), {
    .name = "DerivedCounter",
    .pretty = "DerivedCounter *",
    .constructor = Constructor<DerivedCounter>,
    .destructor = DeleteObject<DerivedCounter>,
    .bases = {Base<DerivedCounter, Counter>("Counter *")},
});

// A class with methods only.
class Gauge {
public:
    void Add(int32_t amount) { m_value += amount; }

private:
    int32_t m_value = 0;
};

const ClassBinding<Gauge> s_gauge(BenchModule(), {
    .name = "Gauge",
    .pretty = "Gauge *",
    .constructor = Constructor<Gauge>,
    .destructor = DeleteObject<Gauge>,
    .methods = {{"Add", Method<&Gauge::Add>}},
});

// Methods only, all inherited, with a pointer adjustment on the way.
class DerivedGauge : public Padding, public Gauge {};

const ClassBinding<DerivedGauge> s_derivedGauge(BenchModule(), {
    .name = "DerivedGauge",
    .pretty = "DerivedGauge *",
    .constructor = Constructor<DerivedGauge>,
    .destructor = DeleteObject<DerivedGauge>,
    .bases = {Base<DerivedGauge, Gauge>("Gauge *")},
});

int RawGaugeAdd(lua_State *L)
{
    // The object pointer is untyped and the cast below does not adjust it, so the argument must be
    // the userdata of a Gauge itself, not of a class that holds Gauge as a later base.
    auto *v = static_cast<Value *>(lua_touserdata(L, 1));
    static_cast<Gauge *>(v->object)->Add(platform::script::ToInteger(L, 2));
    return 0;
}

// The floor: a plain C function that reads the userdata itself.
int RawAdd(lua_State *L)
{
    auto *v = static_cast<Value *>(lua_touserdata(L, 1));
    static_cast<Counter *>(v->object)->Add(platform::script::ToInteger(L, 2));
    return 0;
}

// Calls made inside one lua_pcall, so that the cost of entering Lua is spread over 1,000 of them.
constexpr int kCallsPerIteration = 1000;

// Builds a chunk that runs setup once and returns the loop as a function; the locals of setup
// become its upvalues. For BM_BoundMethod the chunk reads: local c = Counter() return function()
// for i = 1, 1000 do c:Add(1) end end. Only the returned function runs in the timed loop.
void RunLoop(benchmark::State &state, const char *setup, const char *body)
{
    lua_State *L = platform::script::NewState();
    // Must come before the chunk runs, because setup calls the bound constructors by name.
    BenchModule().Open(L);
    lua_register(L, "RawAdd", &RawAdd);
    const std::string code = std::string(setup) + " return function() for i = 1, " + std::to_string(kCallsPerIteration) +
                             " do " + body + " end end";
    if (luaL_dostring(L, code.c_str()) != 0) {
        // The message belongs to the Lua state, so it is read before the state is closed.
        state.SkipWithError(lua_tostring(L, -1));
        platform::script::Close(L);
        return;
    }
    // Takes the function off the stack and keeps it reachable for the collector; each iteration
    // pushes it again, since lua_pcall consumes it.
    const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            // Leaves the timed loop, as the library expects after SkipWithError, and still reaches
            // the close below.
            break;
        }
    }
    // The rate is calls times iterations over time, then inverted to seconds per call: 2,000
    // iterations in 0.1 s are 20 million calls a second, shown as 50 ns.
    state.counters["per_call"] = benchmark::Counter(
        kCallsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    platform::script::Close(L);
}

void BM_RawCFunction(benchmark::State &state) { RunLoop(state, "local c = Counter() local raw = RawAdd", "raw(c, 1)"); }
void BM_BoundMethod(benchmark::State &state) { RunLoop(state, "local c = Counter()", "c:Add(1)"); }
// Fetches the method before the loop, so the difference from BM_BoundMethod is the cost of looking
// up Add on each call.
void BM_BoundMethodLookedUpOnce(benchmark::State &state)
{
    RunLoop(state, "local c = Counter() local add = c.Add", "add(c, 1)");
}
void BM_BoundMethodThroughBaseCast(benchmark::State &state) { RunLoop(state, "local c = DerivedCounter()", "c:Add(1)"); }
void BM_AttributeRead(benchmark::State &state) { RunLoop(state, "local c = Counter() local x", "x = c.value"); }

// The floor of v:GetX() on the engine's Vector3.
int RawGetX(lua_State *L)
{
    auto *v = static_cast<Value *>(lua_touserdata(L, 1));
    platform::script::PushFixed(L, static_cast<tavra::Vector3 *>(v->object)->GetX().Raw());
    return 1;
}

// The floor of v.x = 1 and v:SetX(1).
int RawSetX(lua_State *L)
{
    auto *v = static_cast<Value *>(lua_touserdata(L, 1));
    static_cast<tavra::Vector3 *>(v->object)->SetX(lodrin::fixed::FromRaw(platform::script::ToFixed(L, 2)));
    return 0;
}

// Runs the floor's loop and the measured loop alternately in one state, so that the
// ratio of the two holds even while other work shares the machine.
void RunRatio(benchmark::State &state, const char *setup, const char *floorBody, const char *body)
{
    lua_State *L = platform::script::NewState();
    // Provides the engine's own classes, such as Vector3 and Node; the bench module adds the ones
    // defined here.
    luaopen_tavra(L);
    BenchModule().Open(L);
    lua_register(L, "RawAdd", &RawAdd);
    lua_register(L, "RawGetX", &RawGetX);
    lua_register(L, "RawGaugeAdd", &RawGaugeAdd);
    lua_register(L, "RawSetX", &RawSetX);
    // Both functions come from one chunk and share the locals of setup, so they work on the same
    // objects.
    const std::string loops = std::string(setup) + " local function floor() for i = 1, " +
                              std::to_string(kCallsPerIteration) + " do " + floorBody +
                              " end end local function measured() for i = 1, " +
                              std::to_string(kCallsPerIteration) + " do " + body + " end end return floor, measured";
    // Exactly two results are asked for, floor below measured. If loading fails the call is
    // skipped, and either way the error message is on top of the stack.
    if (luaL_loadstring(L, loops.c_str()) != 0 || lua_pcall(L, 0, 2, 0) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        platform::script::Close(L);
        return;
    }
    // luaL_ref pops the top value, so the references are taken in reverse order of the return.
    // Swapping these two lines would invert the ratio.
    const int measured = luaL_ref(L, LUA_REGISTRYINDEX);
    const int floor = luaL_ref(L, LUA_REGISTRYINDEX);
    using Clock = std::chrono::steady_clock;
    Clock::duration floorTime{}, measuredTime{};
    for (auto _ : state) {
        // Each iteration runs both loops once, so the two totals cover the same number of calls.
        for (int ref : {floor, measured}) {
            // The clock spans the push and the lua_pcall on both sides, so that overhead falls
            // equally on floor and measured.
            const auto start = Clock::now();
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            const int status = lua_pcall(L, 0, 0, 0);
            (ref == floor ? floorTime : measuredTime) += Clock::now() - start;
            if (status != 0) {
                state.SkipWithError(lua_tostring(L, -1));
                platform::script::Close(L);
                return;
            }
        }
    }
    // With 500 iterations this is 500,000 calls per loop; totals of 10 ms and 30 ms then give 20
    // ns, 60 ns and a ratio of 3.
    const double calls = static_cast<double>(state.iterations()) * kCallsPerIteration;
    const double floorNs = std::chrono::duration<double, std::nano>(floorTime).count() / calls;
    const double measuredNs = std::chrono::duration<double, std::nano>(measuredTime).count() / calls;
    state.counters["floor_ns"] = floorNs;
    state.counters["ns"] = measuredNs;
    // Both figures include the Lua for loop itself, which draws the ratio towards 1.
    state.counters["ratio"] = measuredNs / floorNs;
    platform::script::Close(L);
}

void BM_Ratio_Vector3GetX(benchmark::State &state)
{
    RunRatio(state, "local v = Vector3(1, 2, 3) local raw = RawGetX local x", "x = raw(v)", "x = v:GetX()");
}
void BM_Ratio_Vector3AttributeX(benchmark::State &state)
{
    RunRatio(state, "local v = Vector3(1, 2, 3) local raw = RawGetX local x", "x = raw(v)", "x = v.x");
}
void BM_Ratio_Vector3AttributeWrite(benchmark::State &state)
{
    RunRatio(state, "local v = Vector3(1, 2, 3) local raw = RawSetX", "raw(v, 1.5)", "v.x = 1.5");
}
void BM_Ratio_Vector3SetX(benchmark::State &state)
{
    RunRatio(state, "local v = Vector3(1, 2, 3) local raw = RawSetX", "raw(v, 1.5)", "v:SetX(1.5)");
}
void BM_Ratio_CounterAdd(benchmark::State &state)
{
    RunRatio(state, "local c = Counter() local raw = RawAdd", "raw(c, 1)", "c:Add(1)");
}
void BM_Ratio_CounterAddThroughBase(benchmark::State &state)
{
    RunRatio(state, "local c = DerivedCounter() local raw = RawAdd", "raw(c, 1)", "c:Add(1)");
}
void BM_Ratio_MethodsOnlyClass(benchmark::State &state)
{
    RunRatio(state, "local g = Gauge() local raw = RawGaugeAdd", "raw(g, 1)", "g:Add(1)");
}
void BM_Ratio_MethodsOnlyThroughBase(benchmark::State &state)
{
    // The floor works on a separate plain Gauge because RawGaugeAdd does no base adjustment; the
    // measured call goes through the derived object.
    RunRatio(state, "local g = DerivedGauge() local raw = RawGaugeAdd local f = Gauge()", "raw(f, 1)", "g:Add(1)");
}
// A property reached through a node: today a new value on every read.
void BM_Ratio_NodePosition(benchmark::State &state)
{
    // The floor reads one number from an unrelated Vector3, while the measured side yields a whole
    // position, so the ratio includes making that value.
    RunRatio(state, "local n = Node() local v = Vector3(1, 2, 3) local raw = RawGetX local p", "p = raw(v)",
             "p = n.Position");
}

// The library's own time for the ratio benches covers both loops together; the figures to read are
// the floor_ns, ns and ratio counters.
BENCHMARK(BM_Ratio_Vector3GetX);
BENCHMARK(BM_Ratio_Vector3AttributeX);
BENCHMARK(BM_Ratio_Vector3AttributeWrite);
BENCHMARK(BM_Ratio_Vector3SetX);
BENCHMARK(BM_Ratio_CounterAdd);
BENCHMARK(BM_Ratio_CounterAddThroughBase);
BENCHMARK(BM_Ratio_MethodsOnlyClass);
BENCHMARK(BM_Ratio_MethodsOnlyThroughBase);
BENCHMARK(BM_Ratio_NodePosition);
// These run one loop each and report per_call instead.
BENCHMARK(BM_RawCFunction);
BENCHMARK(BM_BoundMethod);
BENCHMARK(BM_BoundMethodLookedUpOnce);
BENCHMARK(BM_BoundMethodThroughBaseCast);
BENCHMARK(BM_AttributeRead);

} // namespace
