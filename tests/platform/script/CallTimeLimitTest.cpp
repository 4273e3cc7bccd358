// A script called from native code that does not return within the call time
// limit is stopped with an error that names it, whatever it does to keep going,
// and its state stays usable for the next call.
#include "platform/script/Script.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace platform::script;
using namespace std::chrono_literals;

struct StateCloser {
    void operator()(lua_State *L) const { Close(L); }
};
using State = std::unique_ptr<lua_State, StateCloser>;

class CallTimeLimitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = CallTimeLimit();
        SetCallTimeLimit(50ms);
    }
    void TearDown() override { SetCallTimeLimit(saved); }

    // Loads the chunk under a device-like name and calls it as the shell does; the
    // error text, or "" when it returned.
    std::string Call(const std::string &code)
    {
        EXPECT_EQ(LoadBuffer(L, code.data(), code.size(), "@\\Windows\\Pages\\loop.lua"), 0) << lua_tostring(L, -1);
        const int status = PCall(L, 0, 0, 0);
        std::string error = status == 0 ? "" : (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
        lua_settop(L, 0);
        return error;
    }

    std::chrono::milliseconds saved{};
    State state{NewState()};
    lua_State *L = state.get();
};

TEST_F(CallTimeLimitTest, ARunawayScriptIsStoppedWhateverItDoes)
{
    struct Case {
        const char *what;
        const char *code;
    };
    const Case cases[] = {
        {"a loop", "local n = 0\nwhile true do n = n + 1 end"},
        {"a loop that catches every error",
         "while true do pcall(function() while true do end end) end"},
        {"an error handler that starts again",
         "while true do xpcall(function() while true do end end, function(e) return e end) end"},
        {"a loop in a coroutine",
         "local c = coroutine.create(function() while true do end end)\n"
         "while true do coroutine.resume(c) end"},
        {"recursion that never ends", "local function f() return f() end\nf()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = Call(c.code);
        EXPECT_NE(error.find("\\Windows\\Pages\\loop.lua:"), std::string::npos) << error;
        EXPECT_NE(error.find("the script ran for more than 50 ms and was stopped"), std::string::npos) << error;
        // The state goes on: the next call runs and returns.
        EXPECT_EQ(Call("done = (done or 0) + 1"), "");
    }
    lua_getglobal(L, "done");
    EXPECT_EQ(lua_tointeger(L, -1), 5);
}

// Native code that calls back into the script does not give it a fresh limit: the
// outermost call counts.
int CallBack(lua_State *L)
{
    lua_pushvalue(L, 1);
    if (PCall(L, 0, 0, 0) != 0)
        return lua_error(L);
    return 0;
}

TEST_F(CallTimeLimitTest, NestedCallsShareTheOutermostCallsTime)
{
    lua_register(L, "callback", &CallBack);
    const std::string error = Call("while true do callback(function() for i = 1, 1000 do end end) end");
    EXPECT_NE(error.find("ran for more than"), std::string::npos) << error;
    EXPECT_EQ(Call("callback(function() x = 1 end)"), "");
}

TEST_F(CallTimeLimitTest, ACallWithinTheLimitIsLeftAlone)
{
    SetCallTimeLimit(10s);
    EXPECT_EQ(Call("local t = {} for i = 1, 200000 do t[i] = i end"), "");
    // A state made elsewhere is not watched, and a plain call is not limited.
    State plain{luaL_newstate()};
    ASSERT_EQ(luaL_loadstring(plain.get(), "return 1"), 0);
    EXPECT_EQ(PCall(plain.get(), 0, 1, 0), 0);
}

} // namespace
