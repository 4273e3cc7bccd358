/*
 * Drives events from both sides of the Lua boundary: scripts connect and disconnect handlers
 * through globals, and native code fires the events and reads the outcome back. The fixture gives
 * each test a new state with the bindings loaded, and its record names two functions that count
 * script errors and updates. A typical test publishes a local event, runs a script that connects
 * handlers, calls invoke and then evaluates script expressions.
 */
#include "foundation/Event.h"
#include "foundation/LuaStateRecord.h"
#include "foundation/OutParam.h"
#include "foundation/SwigScriptObject.h"
#include "platform/script/Script.h"
#include "tavra/swig/tavraluabindings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using lodrin::event;
using lodrin::LuaObjectRef;
using lodrin::detail::ILuaEvent;

// CountError and CountUpdate are handed over as plain functions, so their counts live outside the
// fixture and SetUp has to zero them for each test.
int g_errors = 0;
int g_updates = 0;

// Returning 1 hands the value on top of the stack back to Lua unchanged.
int CountError(lua_State *) { ++g_errors; return 1; }
void CountUpdate(tavra::Movie *, bool)
{
    ++g_updates;
}

// A prepared state with the engine's module, in which scripts connect handlers to
// events published as globals and native code fires them.
class EventScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_errors = g_updates = 0;
        L = platform::script::NewState();
        // The state is given the record's address, so the record is a fixture member and not a
        // local of SetUp.
        record = {L, &CountError, &CountUpdate, nullptr};
        lua_setawesomedata(L, &record);
        luaopen_tavra(L);
    }
    void TearDown() override
    {
        // A test may have closed the state itself and set L to null; it must not be closed a
        // second time.
        if (L)
            platform::script::Close(L);
    }

    // The global refers to the event by address and is no copy, so the event must live as long as
    // scripts use the name.
    void Publish(ILuaEvent &face, const char16_t *name)
    {
        lodrin::SwigScriptObject{ILuaEvent::s_pvSwigType, &face, 0}.SetGlobal(L, name);
    }
    // A failed assertion leaves only this function, not the test that called it, so the
    // expectations after it still run.
    void Run(const char *code) { ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1); }
    // Pushes tostring first and the expression's value above it, so that lua_call consumes both
    // and leaves one string. The text is copied before the pop, because the pointer from
    // lua_tostring is only good while its string is on the stack. A nil result comes back as the
    // text "nil".
    std::string Eval(const char *expression)
    {
        lua_getglobal(L, "tostring");
        std::string code = std::string("return ") + expression;
        EXPECT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        lua_call(L, 1, 1);
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    lua_State *L = nullptr;
    lodrin::LuaStateRecord record;
};

TEST_F(EventScriptTest, HandlerReceivesSelfThenConvertedArguments)
{
    event<void(int, unsigned int, bool, const char16_t *, LuaObjectRef)> ev;
    Publish(ev, u"ev");
    // The table given as second argument to connect comes back as the handler's first parameter,
    // ahead of the five event arguments.
    Run("obj = {} ; payload = {}\n"
        "ev:connect(function(self, n, u, b, s, r) got = {self = self, n = n, u = u, b = b, s = s, r = r} end, obj)");
    lua_getglobal(L, "payload");
    // The reference must hold the table by itself: its stack slot is popped before the event
    // fires, and the script still has to see the same table.
    LuaObjectRef payload(L, -1);
    lua_pop(L, 1);

    // 4000000000 is above the largest signed 32-bit value, so a conversion through int would show.
    // The accented letter goes in as one UTF-16 unit and is expected as the two UTF-8 bytes c3 a9.
    ev.invoke(-70000, 4000000000u, true, u"h\u00e9llo", payload);
    EXPECT_EQ(Eval("got.self == obj"), "true");
    EXPECT_EQ(Eval("got.n"), "-70000");
    EXPECT_EQ(Eval("got.u"), "4000000000");
    EXPECT_EQ(Eval("got.b"), "true");
    EXPECT_EQ(Eval("got.s"), "h\xc3\xa9llo");
    EXPECT_EQ(Eval("got.r == payload"), "true");
    EXPECT_EQ(g_updates, 1) << "the update runs after every script call";
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(EventScriptTest, StringsArriveAsScriptStrings)
{
    event<void(Bstrlib::BString, const char16_t *)> ev;
    Publish(ev, u"ev");
    Run("ev:connect(function(s, w) got = {s = s, w = w} end)");
    // The null wide pointer arrives as nil, unlike the default BString beside it.
    ev.invoke(Bstrlib::BString(), nullptr);
    EXPECT_EQ(Eval("got.s"), "") << "an empty string stays a string";
    EXPECT_EQ(Eval("type(got.s)"), "string");
    EXPECT_EQ(Eval("got.w"), "nil");
    // Each of the two characters is one UTF-16 unit and becomes three UTF-8 bytes.
    ev.invoke(Bstrlib::BString(u"\u4e2d\u6587"), u"x");
    EXPECT_EQ(Eval("got.s"), "\xe4\xb8\xad\xe6\x96\x87");
    EXPECT_EQ(Eval("got.w"), "x");
}

TEST_F(EventScriptTest, ScriptHandlersAreMatchedByFunctionAndSelf)
{
    event<void(int)> ev;
    std::vector<int> hook;
    // The hook receives the handler count after a connection that added an entry. Of the five
    // connects below, the second and fourth are duplicates and are not reported, which gives 1, 2,
    // 3.
    ev.ConnectHook = lodrin::Callback<void(int)>(&hook, +[](std::vector<int> *h, int n) { h->push_back(n); });
    Publish(ev, u"ev");
    // With a self, f gets two arguments and x tells which table it was. Without one, y is nil and
    // f logs 'plain'.
    Run("calls = {} ; a = {} ; b = {}\n"
        "function f(x, y) calls[#calls + 1] = (y and (x == a and 'a' or 'b') or 'plain') end\n"
        "ev:connect(f) ; ev:connect(f) ; ev:connect(f, a) ; ev:connect(f, a) ; ev:connect(f, b)");
    EXPECT_EQ(ev.HandlerCount(), 3u);
    EXPECT_EQ(hook, (std::vector<int>{1, 2, 3}));

    // The first call removes only the plain f. The new table in the second equals no connected
    // self, so the entries for a and b stay.
    Run("ev:disconnect(f) ; ev:disconnect(f, {})");
    ev.invoke(1);
    EXPECT_EQ(Eval("table.concat(calls, ',')"), "a,b");
    Run("ev:disconnect(f, a)");
    ev.invoke(1);
    EXPECT_EQ(Eval("table.concat(calls, ',')"), "a,b,b");
    EXPECT_EQ(ev.HandlerCount(), 1u);
}

TEST_F(EventScriptTest, NilIsIgnoredAndOtherValuesConnectOneInertHandler)
{
    event<void()> ev;
    Publish(ev, u"ev");
    Run("function f() ran = true end ; ev:connect(nil) ; ev:connect(nil, {})");
    EXPECT_FALSE(ev.HasHandlers());
    // The number and the string end up as one entry and f is the other, which gives 2.
    Run("ev:connect(5) ; ev:connect('text') ; ev:connect(f)");
    EXPECT_EQ(ev.HandlerCount(), 2u) << "two inert handlers are equal";
    ev.invoke();
    EXPECT_EQ(Eval("ran"), "true");
    Run("ev:disconnect(nil)");
    EXPECT_EQ(ev.HandlerCount(), 1u) << "nil removes the inert handler only";
    // With no inert handler left, a second nil must not take f instead.
    Run("ev:disconnect(nil)");
    EXPECT_EQ(ev.HandlerCount(), 1u);
}

// A cleared event keeps its script handlers' storage for the next connections;
// what runs is only what was connected since, with the values given then, also
// when a handler clears the event while it fires.
TEST_F(EventScriptTest, AClearedEventRunsOnlyWhatIsConnectedAfter)
{
    using Event = event<void(int)>;
    Event ev;
    Publish(ev, u"ev");
    // A lambda with captures does not convert to a C function, so the event's address travels as
    // the closure's upvalue.
    lua_pushlightuserdata(L, &ev);
    lua_pushcclosure(
        L,
        [](lua_State *S) {
            static_cast<Event *>(lua_touserdata(S, lua_upvalueindex(1)))->Clear();
            return 0;
        },
        1);
    lua_setglobal(L, "clear");
    // The functions append their name and argument to log, so it shows which handlers ran and in
    // what order. s is connected with a self, which it writes in place of a name.
    Run("function f(x) log = log .. 'f' .. x .. ' ' end\n"
        "function g(x) log = log .. 'g' .. x .. ' ' end\n"
        "function s(self, x) log = log .. self .. x .. ' ' end\n"
        "function swap(x) log = log .. 'swap' .. x .. ' ' ; clear() ; ev:connect(g) end");
    // In the third case the first f and g are cleared, then g and f connect in that order and the
    // last g is a duplicate: g1 f1 g2 f2 with 2 handlers. In the swap case the clear stops f
    // before its turn, and g, connected during the first emission, already runs in it.
    const struct {
        const char *code;
        const char *ran; // over two emissions
        size_t handlers;
    } cases[] = {
        {"ev:connect(f) clear()", "", 0},
        {"ev:connect(f) clear() ev:connect(g)", "g1 g2 ", 1},
        {"ev:connect(f) ev:connect(g) clear() ev:connect(g) ev:connect(f) ev:connect(g)", "g1 f1 g2 f2 ", 2},
        {"ev:connect(s, 'a') clear() ev:connect(s, 'b')", "b1 b2 ", 1},
        {"ev:connect(s, 'a') ev:disconnect(s, 'a') ev:connect(s, 'b') ev:connect(s, 'b')", "b1 b2 ", 1},
        {"ev:connect(f) clear() ev:connect(5) ev:connect(g)", "g1 g2 ", 2},
        {"ev:connect(swap) ev:connect(f)", "swap1 g1 g2 ", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The cases share one event, so each starts by dropping what the one before left
        // connected.
        ev.Clear();
        Run("log = ''");
        Run(c.code);
        ev.invoke(1);
        ev.invoke(2);
        EXPECT_EQ(Eval("log"), c.ran);
        EXPECT_EQ(ev.HandlerCount(), c.handlers);
    }
    EXPECT_EQ(g_errors, 0);
}

TEST_F(EventScriptTest, ScriptErrorIsReportedAndTheEmissionGoesOn)
{
    event<void(int)> ev;
    Publish(ev, u"ev");
    Run("ev:connect(function() error('broken') end) ; ev:connect(function(n) second = n end)");
    ev.invoke(3);
    EXPECT_EQ(Eval("second"), "3");
    EXPECT_EQ(g_errors, 1);
    // The failed call is followed by an update too: two handlers, two updates.
    EXPECT_EQ(g_updates, 2);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(EventScriptTest, IntegerResultIsTheNumberRoundedDown)
{
    struct Case {
        const char *body;
        int expected;
    };
    // Rounding goes toward minus infinity, so -0.5 gives -1 where truncation would give 0. A
    // handler that fails and one that returns a string that is no number both answer 0.
    const Case cases[] = {
        {"return 2.75", 2},
        {"return -0.5", -1},
        {"return 70000", 70000},
        {"error('no answer')", 0},
        {"return 'not a number'", 0},
    };
    for (const Case &c : cases) {
        event<int(int, int)> ev;
        Publish(ev, u"ev");
        std::string code = std::string("ev:connect(function(a, b) ") + c.body + " end)";
        Run(code.c_str());
        // -7 is none of the expected values, so a result that invoke left unwritten fails the
        // case, also where 0 is expected.
        int result = -7;
        ev.invoke(result, 1, 2);
        EXPECT_EQ(result, c.expected) << c.body;
        EXPECT_EQ(lua_gettop(L), 0) << c.body;
    }

    event<int(int, int)> two;
    Publish(two, u"two");
    Run("two:connect(function(a, b) return a + b end) ; two:connect(function(a, b) return a * b end)");
    // The first handler gives 3 + 4 = 7, which the second replaces with 3 * 4 = 12.
    EXPECT_EQ(two.invoke(3, 4), 12) << "the last handler answers";
}

TEST_F(EventScriptTest, OutParameterIsSetThroughItsValue)
{
    event<bool(out_param<bool>)> ev;
    Publish(ev, u"ev");
    // seen is read before the write and so holds the flag's starting value, false. The number 1 is
    // no boolean, but it counts as true in Lua.
    Run("ev:connect(function(p) seen = p.value ; p.value = 1 ; return true end)");
    bool handled = false;
    bool answer = false;
    ev.invoke(answer, out_param<bool>(&handled));
    EXPECT_TRUE(handled) << "any true value sets the flag";
    EXPECT_TRUE(answer);
    EXPECT_EQ(Eval("seen"), "false");

    event<void(out_param<bool>)> plain;
    Publish(plain, u"plain");
    // The method set writes the flag like the value field does. handled is still true from the
    // first part, so false afterwards proves the write.
    Run("plain:connect(function(p) p:set(false) end)");
    plain.invoke(out_param<bool>(&handled));
    EXPECT_FALSE(handled);
}

TEST_F(EventScriptTest, ScriptableObjectArgumentIsUsableFromTheScript)
{
    event<void(ILuaEvent *)> announce;
    event<void()> other;
    Publish(announce, u"announce");
    // The handler connects to whatever event it is given. other is never published as a global, so
    // the script can reach it through the argument alone.
    Run("announce:connect(function(e) e:connect(function() reached = true end) end)");
    announce.invoke(&other);
    EXPECT_EQ(other.HandlerCount(), 1u);
    other.invoke();
    EXPECT_EQ(Eval("reached"), "true");
}

TEST_F(EventScriptTest, BindingErrorsCarryTheExactTexts)
{
    event<void()> ev;
    Publish(ev, u"ev");
    struct Case {
        const char *call;
        const char *text;
    };
    // Calls with a dot pass the event explicitly as argument 1. One, four and no arguments fit no
    // overload; the last two calls have a fitting count, but their first argument is not an event.
    const Case cases[] = {
        {"ev.connect(ev)", "No matching function for overloaded 'ILuaEvent_connect'"},
        {"ev.connect(ev, print, 1, 2)", "No matching function for overloaded 'ILuaEvent_connect'"},
        {"ev.disconnect()", "No matching function for overloaded 'ILuaEvent_disconnect'"},
        {"ev.connect({}, print)", "Invalid argument 1"},
        {"ev.disconnect(nil, print)", "Invalid argument 1"},
    };
    for (const Case &c : cases) {
        std::string code = std::string("ok, message = pcall(function() ") + c.call + " end)";
        Run(code.c_str());
        EXPECT_EQ(Eval("ok"), "false") << c.call;
        EXPECT_NE(Eval("message").find(c.text), std::string::npos) << c.call << ": " << Eval("message");
    }
    EXPECT_FALSE(ev.HasHandlers());
}

TEST_F(EventScriptTest, NativeExceptionReachesTheScriptAsAnError)
{
    event<void()> ev;
    // The exception is thrown inside connect while a script is calling it. It has to end up as a
    // Lua error that pcall can catch, with its text kept in the message.
    ev.ConnectHook = lodrin::Callback<void(int)>(+[](int) { throw std::runtime_error("watch failed"); });
    Publish(ev, u"ev");
    Run("ok, message = pcall(function() ev:connect(print) end)");
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_NE(Eval("message").find("watch failed"), std::string::npos) << Eval("message");
}

TEST_F(EventScriptTest, HandlersOfAClosedStateDoNothing)
{
    event<void(int)> ev;
    Publish(ev, u"ev");
    Run("ev:connect(function() end)");
    platform::script::Close(L);
    L = nullptr;
    const int updates = g_updates;
    // The event outlives the state here. Its handler stays connected, but firing it must not enter
    // the closed state, so no update is counted.
    ev.invoke(1);
    EXPECT_EQ(g_updates, updates);
    EXPECT_TRUE(ev.HasHandlers());
}

} // namespace
