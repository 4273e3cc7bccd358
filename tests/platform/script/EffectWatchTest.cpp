// A watched call tells whether a native function it called noted an effect (the
// bindings note every call that may change engine state), however deep, and no
// more than that: the Lua library and the scripts' own values are no effect. The
// watch leaves the call time limit working.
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

int g_changes = 0;
// A binding that changes something.
int Change(lua_State *L)
{
    ++g_changes;
    NoteEffect(L);
    return 0;
}
// A binding that only reads.
int Look(lua_State *L)
{
    lua_pushinteger(L, g_changes);
    return 1;
}
// A binding that calls back into the scripts (an event it fires), watched as the
// engine watches every call into them, and answers what that call's watch said.
int Fire(lua_State *L)
{
    lua_pushvalue(L, 1);
    bool effect = false;
    PCallWatchingEffect(L, 0, 0, 0, effect);
    lua_pushboolean(L, effect);
    return 1;
}

// A read whose own binding noted an effect that its caller knows is none (an
// attribute read through a getter that may change things).
int ReadTakenBack(lua_State *L)
{
    const bool noted = EffectNoted(L);
    NoteEffect(L);
    if (!noted)
        ForgetEffect(L);
    return 0;
}

// Runs `code` watched; "effect", "none", or "error: ..." text.
std::string RunWatched(lua_State *L, const std::string &code)
{
    EXPECT_EQ(luaL_loadstring(L, code.c_str()), 0) << lua_tostring(L, -1);
    bool effect = false;
    const int status = PCallWatchingEffect(L, 0, 0, 0, effect);
    const std::string error = status == 0 ? "" : (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_settop(L, 0);
    return error.empty() ? (effect ? "effect" : "none") : "error: " + error;
}

TEST(EffectWatchTest, OnlyANativeThatNotesAnEffectCounts)
{
    WatchedState state{NewState()};
    lua_State *L = state.get();
    lua_register(L, "change", &Change);
    lua_register(L, "look", &Look);
    lua_register(L, "fire", &Fire);
    ASSERT_EQ(luaL_dostring(L, "pressed = false; values = {}; "
                               "function changeIfPressed() if not pressed then return end change() end"),
              0);
    struct Case {
        const char *code;
        const char *expected;
    } const cases[] = {
        {"local x = 1 + 2", "none"},
        {"values.a = 1; local t = {values.a}", "none"},
        {"changeIfPressed()", "none"},
        {"for i = 1, 100000 do local y = i * 2 end", "none"},
        {"local y = math.abs(-1) .. string.format('%d', look())", "none"},
        {"local ok = pcall(look); coroutine.resume(coroutine.create(function() look() end))", "none"},
        {"change()", "effect"},
        {"pressed = true; changeIfPressed(); pressed = false", "effect"},
        {"coroutine.resume(coroutine.create(function() change() end))", "effect"},
        {"local f = function() change() end; f()", "effect"},
        // A call back into the scripts from a native: its effect is the outer call's
        // too, and its own answer is its own.
        {"assert(fire(change) == true)", "effect"},
        {"assert(fire(look) == false)", "none"},
        {"change(); assert(fire(look) == false)", "effect"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunWatched(L, c.code), c.expected) << c.code;
    // The answer is the call's own: a later call starts afresh, and an effect noted
    // outside any watched call (a plain call) does not carry into the next one.
    EXPECT_EQ(RunWatched(L, "change()"), "effect");
    ASSERT_EQ(luaL_loadstring(L, "change()"), 0);
    EXPECT_EQ(PCall(L, 0, 0, 0), 0);
    EXPECT_EQ(RunWatched(L, "local x = 1"), "none");
    const int before = g_changes;
    EXPECT_EQ(RunWatched(L, "change() change() change()"), "effect");
    EXPECT_EQ(g_changes, before + 3) << "the watch stops no native call";
}

TEST(EffectWatchTest, AnEffectTakenBackIsNone)
{
    WatchedState state{NewState()};
    lua_State *L = state.get();
    lua_register(L, "read", &ReadTakenBack);
    lua_register(L, "change", &Change);
    EXPECT_EQ(RunWatched(L, "read()"), "none");
    EXPECT_EQ(RunWatched(L, "change(); read()"), "effect") << "taking back a read keeps an earlier change";
}

TEST(EffectWatchTest, AWatchedRunawayCallIsStillStopped)
{
    const std::chrono::milliseconds saved = CallTimeLimit();
    SetCallTimeLimit(50ms);
    WatchedState state{NewState()};
    lua_State *L = state.get();
    lua_register(L, "change", &Change);
    const std::string result = RunWatched(L, "while true do end");
    EXPECT_NE(result.find("ran for more than"), std::string::npos) << result;
    // And the state is usable, watched or not, once the limit has struck.
    EXPECT_EQ(RunWatched(L, "local x = 1"), "none");
    EXPECT_EQ(RunWatched(L, "change()"), "effect");
    SetCallTimeLimit(saved);
}

TEST(EffectWatchTest, AStateMadeElsewhereAlwaysAnswersEffect)
{
    WatchedState plain{luaL_newstate()};
    ASSERT_EQ(luaL_loadstring(plain.get(), "local x = 1"), 0);
    bool effect = false;
    EXPECT_EQ(PCallWatchingEffect(plain.get(), 0, 0, 0, effect), 0);
    EXPECT_TRUE(effect);
}

} // namespace
