// A page script calling the shell's classes: a request's method through the
// wrapper that first checks the request still lives, against a bare C function
// that the script calls the same way (the price of the binding itself).
#include "platform/script/Script.h"
#include "shell/Request.h"
#include "swig/core/trelinluabindings.h"
#include "tavra/swig/tavraluabindings.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

int Bare(lua_State *L)
{
    lua_pushboolean(L, 0);
    return 1;
}

struct ScriptState {
    ScriptState() : request(nullptr, nullptr, nullptr, lodrin::URL(), nullptr, lodrin::URL(), nullptr)
    {
        L = platform::script::NewState();
        luaopen_tavra(L);
        Trelin::OpenCoreScriptModule(L);
        request.PushScriptValue(L);
        lua_setglobal(L, "request");
        lua_pushcfunction(L, &Bare);
        lua_setglobal(L, "bare");
        luaL_dostring(L, "function viaRequest() return request:GetHasPreviousRequest() end\n"
                         "function viaBare() return bare(request) end\n");
    }
    ~ScriptState() { platform::script::Close(L); }
    lua_State *L;
    Trelin::Request request;
};

void CallGlobal(benchmark::State &state, lua_State *L, const char *name)
{
    for (auto _ : state) {
        lua_getglobal(L, name);
        lua_call(L, 0, 1);
        lua_pop(L, 1);
    }
}

void BM_RequestMethodCall(benchmark::State &state)
{
    ScriptState script;
    CallGlobal(state, script.L, "viaRequest");
}
BENCHMARK(BM_RequestMethodCall);

// Reference: the same call shape into a bare lua_CFunction.
void BM_BareCFunctionReference(benchmark::State &state)
{
    ScriptState script;
    CallGlobal(state, script.L, "viaBare");
}
BENCHMARK(BM_BareCFunctionReference);

} // namespace
