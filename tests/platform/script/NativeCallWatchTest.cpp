// A watched call tells whether its scripts called a native function (the only way
// a script changes anything beyond its own values), wherever the call happens, and
// leaves the call time limit working.
#include "platform/script/Script.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace platform::script;
using namespace std::chrono_literals;

struct WatchedStateCloser {
    void operator()(lua_State *L) const { Close(L); }
};
using WatchedState = std::unique_ptr<lua_State, WatchedStateCloser>;

int g_watchedNativeCalls = 0;
int WatchedNative(lua_State *)
{
    ++g_watchedNativeCalls;
    return 0;
}

// Runs `code` watched; whether it called a native function, or "error: ..." text.
std::string RunWatched(lua_State *L, const std::string &code, int &status)
{
    EXPECT_EQ(luaL_loadstring(L, code.c_str()), 0) << lua_tostring(L, -1);
    bool called = false;
    status = PCallWatchingNative(L, 0, 0, 0, called);
    const std::string error = status == 0 ? "" : (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_settop(L, 0);
    return error.empty() ? (called ? "native" : "script only") : "error: " + error;
}

TEST(NativeCallWatchTest, OnlyANativeCallCounts)
{
    WatchedState state{NewState()};
    lua_State *L = state.get();
    lua_register(L, "native", &WatchedNative);
    ASSERT_EQ(luaL_dostring(L, "pressed = false; values = {}; "
                               "function scriptOnly() if not pressed then return end native() end"),
              0);
    struct Case {
        const char *code;
        const char *expected;
    } const cases[] = {
        {"local x = 1 + 2", "script only"},
        {"values.a = 1; local t = {values.a}", "script only"},
        {"scriptOnly()", "script only"},
        {"for i = 1, 100000 do local y = i * 2 end", "script only"},
        {"native()", "native"},
        {"local y = math.abs(-1)", "native"},
        {"pressed = true; scriptOnly(); pressed = false", "native"},
        {"local c = coroutine.create(function() end); coroutine.resume(c)", "native"},
        {"local f = function() native() end; f()", "native"},
    };
    for (const Case &c : cases) {
        int status = 0;
        EXPECT_EQ(RunWatched(L, c.code, status), c.expected) << c.code;
    }
    // The answer is the call's own: a later call starts afresh, and a plain call in
    // between is not watched at all.
    int status = 0;
    EXPECT_EQ(RunWatched(L, "native()", status), "native");
    ASSERT_EQ(luaL_loadstring(L, "local x = 1"), 0);
    EXPECT_EQ(PCall(L, 0, 0, 0), 0);
    EXPECT_EQ(RunWatched(L, "local x = 1", status), "script only");
    const int before = g_watchedNativeCalls;
    EXPECT_EQ(RunWatched(L, "native() native() native()", status), "native");
    EXPECT_EQ(g_watchedNativeCalls, before + 3) << "the watch stops no native call";
}

TEST(NativeCallWatchTest, AWatchedRunawayCallIsStillStopped)
{
    const std::chrono::milliseconds saved = CallTimeLimit();
    SetCallTimeLimit(50ms);
    WatchedState state{NewState()};
    lua_State *L = state.get();
    int status = 0;
    const std::string result = RunWatched(L, "while true do end", status);
    EXPECT_NE(result.find("ran for more than"), std::string::npos) << result;
    // And the state is usable, watched or not, once the limit has struck.
    EXPECT_EQ(RunWatched(L, "local x = 1", status), "script only");
    EXPECT_EQ(RunWatched(L, "local x = math.abs(1)", status), "native");
    SetCallTimeLimit(saved);
}

TEST(NativeCallWatchTest, AStateMadeElsewhereAlwaysAnswersNative)
{
    WatchedState plain{luaL_newstate()};
    ASSERT_EQ(luaL_loadstring(plain.get(), "local x = 1"), 0);
    bool called = false;
    EXPECT_EQ(PCallWatchingNative(plain.get(), 0, 0, 0, called), 0);
    EXPECT_TRUE(called);
}

} // namespace
