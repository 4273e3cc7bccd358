/*
 * Exercises a repeating timer at three levels: interval conversion, the C++ object and the class
 * scripts see. Most tests swap the platform's set and kill functions for recording fakes and
 * deliver ticks by calling the registered callback with a timer id, so no real time passes. One
 * test uses real thread timers and a message loop instead. The script fixture builds on the fake
 * one and adds a Lua state, which has to be closed while the fakes are still installed because
 * closing it can destroy timers.
 */
#include "foundation/LuaStateRecord.h"
#include "foundation/SwigBinding.h"
#include "foundation/Timer.h"
#include "foundation/TimerBinding.h"
#include "platform/script/Script.h"
#include "platform/window/Window.h"
#include "tavra/swig/tavraluabindings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using lodrin::fixed;
using lodrin::LuaObjectRef;
using lodrin::timer;
namespace win = platform::window;

// Raw values count 1/65536 of a second, so milliseconds are raw * 1000 / 65536 rounded down: 21845
// gives 333.3 and becomes 333, 66 gives 1.007 and becomes 1, and 1 becomes 0. For a minute the
// product is 3932160000, which is past the signed 32-bit range.
TEST(TimerTest, IntervalsBecomeTruncatedMilliseconds)
{
    struct Case {
        int32_t raw;
        uint32_t milliseconds;
    };
    const Case cases[] = {
        {32768, 500}, {21845, 333}, {0, 0}, {65536, 1000}, {1, 0}, {66, 1}, {65536 * 60, 60000}, {98304, 1500},
    };
    for (const Case &c : cases)
        EXPECT_EQ(timer::ToMilliseconds(fixed::FromRaw(c.raw)), c.milliseconds) << c.raw;
}

// Platform timers that record what is asked of them and hand out ids.
struct FakeTimers {
    struct Set {
        uintptr_t id;
        uint32_t milliseconds;
    };
    // Static because the platform functions are plain function pointers with no object to carry
    // state. SetUp clears what would leak between tests.
    static inline std::vector<Set> sets;
    static inline std::vector<uintptr_t> kills;
    // The callback from the latest successful SetTimer; Tick needs one to have happened.
    static inline win::TIMERPROC proc = nullptr;
    // Not reset between tests, so an id left over from one test cannot match a timer of another.
    // The first id handed out is 101.
    static inline uintptr_t nextId = 100;
    static inline bool refuse = false;

    static uintptr_t SetTimer(win::HWND window, uintptr_t id, uint32_t milliseconds, win::TIMERPROC callback)
    {
        // A null window and id 0 ask for a thread timer, where the platform chooses the id and
        // returns it.
        EXPECT_EQ(window, nullptr);
        EXPECT_EQ(id, 0u);
        // Zero is how SetTimer reports failure. Nothing is recorded, so sets holds successful
        // starts alone.
        if (refuse)
            return 0;
        proc = callback;
        sets.push_back({++nextId, milliseconds});
        return nextId;
    }
    static bool KillTimer(win::HWND window, uintptr_t id)
    {
        EXPECT_EQ(window, nullptr);
        kills.push_back(id);
        return true;
    }
    // Stands in for the message loop delivering WM_TIMER. It does not check that the id is still
    // live, which lets tests send late ticks.
    static void Tick(uintptr_t id) { proc(nullptr, win::WM_TIMER, id, 0); }
};

class FakeTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeTimers::sets.clear();
        FakeTimers::kills.clear();
        FakeTimers::refuse = false;
        // Returns the functions used until now, which TearDown puts back so that the real-timer
        // test gets the platform's own.
        previous = timer::UsePlatformTimers({&FakeTimers::SetTimer, &FakeTimers::KillTimer});
    }
    void TearDown() override { timer::UsePlatformTimers(previous); }

    timer::PlatformTimers previous{};
};

std::vector<timer *> g_fired;
void Record(timer *t, LuaObjectRef) { g_fired.push_back(t); }

TEST_F(FakeTimerTest, StartsAtOnceAndMovesBetweenTwoStates)
{
    timer t(fixed::FromRaw(21845));
    ASSERT_EQ(FakeTimers::sets.size(), 1u);
    EXPECT_EQ(FakeTimers::sets[0].milliseconds, 333u);
    EXPECT_TRUE(t.IsRunning());
    // Taken while running, to compare with the kill that Stop makes.
    const uintptr_t id = t.GetTimerId();
    // Starting a running timer does nothing; a second platform timer would leave the first with no
    // one to kill it.
    t.Start();
    EXPECT_EQ(FakeTimers::sets.size(), 1u);

    t.Stop();
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(FakeTimers::kills, std::vector<uintptr_t>{id});
    t.Stop();
    EXPECT_EQ(FakeTimers::kills.size(), 1u);

    // Changing the interval does not restart; the next start uses it.
    t.SetInterval(fixed::FromRaw(0));
    t.Start();
    ASSERT_EQ(FakeTimers::sets.size(), 2u);
    EXPECT_EQ(FakeTimers::sets[1].milliseconds, 0u);
}

TEST_F(FakeTimerTest, RefusedTimerThrowsAndStaysStopped)
{
    // Covers both ways to start: the constructor, which starts at once and so throws, and a later
    // Start on a timer that was created normally.
    FakeTimers::refuse = true;
    try {
        timer t(fixed::One());
        ADD_FAILURE() << "no exception";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "SetTimer returned an error.");
    }
    FakeTimers::refuse = false;
    timer t(fixed::One());
    FakeTimers::refuse = true;
    t.Stop();
    EXPECT_THROW(t.Start(), std::runtime_error);
    EXPECT_FALSE(t.IsRunning());
}

TEST_F(FakeTimerTest, TicksFireRunningTimersOnly)
{
    g_fired.clear();
    timer a(fixed::One());
    timer b(fixed::One());
    a.Connect(&Record);
    b.Connect(&Record);
    // Kept so that a tick can still be sent under this id after a has stopped.
    const uintptr_t idA = a.GetTimerId();
    FakeTimers::Tick(b.GetTimerId());
    FakeTimers::Tick(idA);
    // The callback receives just an id, so this order, b then a, shows that each id is matched to
    // its own timer.
    EXPECT_EQ(g_fired, (std::vector<timer *>{&b, &a}));

    // A tick queued before the stop finds nothing.
    a.Stop();
    FakeTimers::Tick(idA);
    // An id that belongs to no timer is ignored in the same way.
    FakeTimers::Tick(12345);
    EXPECT_EQ(g_fired.size(), 2u);
    uintptr_t goneId = 0;
    {
        timer gone(fixed::One());
        gone.Connect(&Record);
        goneId = gone.GetTimerId();
        FakeTimers::Tick(goneId);
        EXPECT_EQ(g_fired.size(), 3u);
    }
    // Destruction stops it too.
    EXPECT_EQ(FakeTimers::kills.back(), goneId);
    FakeTimers::Tick(goneId);
    EXPECT_EQ(g_fired.size(), 3u);
}

// ---- real thread timers ----

std::vector<std::pair<timer *, lua_State *>> g_ticks;
void RecordTick(timer *t, LuaObjectRef context) { g_ticks.push_back({t, context.GetState()}); }

TEST(TimerPlatformTest, ZeroIntervalTimersTickThroughTheMessageLoop)
{
    g_ticks.clear();
    lua_State *L = platform::script::NewState();
    lua_newtable(L);
    // Keeps the table referenced after the pop, so the timers have a context whose state can be
    // checked in each tick.
    LuaObjectRef context(L, -1);
    lua_pop(L, 1);
    {
        timer a(fixed::FromRaw(0), context);
        timer b(fixed::FromRaw(0), context);
        a.Connect(&RecordTick);
        b.Connect(&RecordTick);
        // GetMessage blocks until something arrives, and messages other than ticks just go round
        // again. The loop ends at four ticks, and both timers must have had a share of them.
        while (g_ticks.size() < 4) {
            win::Message message;
            ASSERT_EQ(win::GetMessage(message), 1);
            win::DispatchMessage(message);
        }
        int fromA = 0, fromB = 0;
        for (const auto &tick : g_ticks) {
            EXPECT_EQ(tick.second, L);
            fromA += tick.first == &a;
            fromB += tick.first == &b;
        }
        EXPECT_EQ(fromA + fromB, 4);
        EXPECT_GT(fromA, 0);
        EXPECT_GT(fromB, 0);

        // A tick taken from the queue before the stop fires nothing.
        win::Message message;
        // This message is already out of the queue, so stopping the timers cannot take it back;
        // the callback itself has to find that its timer no longer runs.
        ASSERT_EQ(win::GetMessage(message), 1);
        a.Stop();
        b.Stop();
        win::DispatchMessage(message);
        EXPECT_EQ(g_ticks.size(), 4u);
    }
    // The reference lives in L, so it is released before the state closes. The timers holding the
    // same context went with the scope above.
    context.Reset();
    platform::script::Close(L);
}

// ---- the script class ----

lodrin::swig::Module &ShellModule()
{
    // One module for the whole program; SetUp opens it again in each test's new Lua state.
    static lodrin::swig::Module module("timertest");
    return module;
}

class TimerScriptTest : public FakeTimerTest {
protected:
    void SetUp() override
    {
        FakeTimerTest::SetUp();
        lodrin::swig::BindTimer(ShellModule());
        L = platform::script::NewState();
        record = {L, nullptr, nullptr, nullptr};
        // The state keeps a pointer to the fixture's record, so the record has to outlive it;
        // TearDown closes the state first.
        lua_setawesomedata(L, &record);
        luaopen_tavra(L);
        ShellModule().Open(L);
    }
    void TearDown() override
    {
        // Closing collects the remaining script-owned timers, whose kills must still reach the
        // fakes. Restoring the platform functions first would pass them made-up ids.
        platform::script::Close(L);
        FakeTimerTest::TearDown();
    }

    // A failed assertion here leaves this helper alone; the calling test carries on.
    void Run(const char *code) { ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1); }
    // Gives the value as tostring shows it, or the message after "error: ", so one comparison
    // serves for both results. The stack is left as it was.
    std::string Eval(const char *expression)
    {
        const std::string code = std::string("return tostring(") + expression + ")";
        if (luaL_dostring(L, code.c_str()) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }
    // The pointer is borrowed from the script's value and is good while the script still holds the
    // timer. It starts null, so a conversion that writes nothing yields null.
    timer *Global(const char *name)
    {
        lua_getglobal(L, name);
        void *p = nullptr;
        lodrin::swig::ConvertPointer(L, -1, &p, lodrin::swig::Type<timer>::descriptor);
        lua_pop(L, 1);
        return static_cast<timer *>(p);
    }

    lua_State *L = nullptr;
    lodrin::LuaStateRecord record;
};

TEST_F(TimerScriptTest, ScriptsMakeTimersAndHandleTheirTicks)
{
    // Passing obj to connect puts it ahead of the signal's own arguments, so the handler gets obj,
    // the timer and the context. The timer is compared with swig_equals, which does not rely on
    // both being the same Lua value.
    Run("ctx = {} ; obj = {}\n"
        "t = timer(0.5, ctx)\n"
        "t.OnElapsed:connect(function(self, tm, c) got = {self = self, same = swig_equals(tm, t), c = c} ;"
        " count = (count or 0) + 1 end, obj)");
    timer *t = Global("t");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(FakeTimers::sets.size(), 1u);
    EXPECT_EQ(FakeTimers::sets[0].milliseconds, 500u);
    EXPECT_EQ(Eval("t:GetInterval()"), "0.5");
    EXPECT_EQ(Eval("t.interval"), "0.5");
    EXPECT_EQ(Eval("t:GetContext() == ctx"), "true");

    FakeTimers::Tick(t->GetTimerId());
    EXPECT_EQ(Eval("got.self == obj"), "true");
    EXPECT_EQ(Eval("got.same"), "true");
    EXPECT_EQ(Eval("got.c == ctx"), "true");

    Run("u = timer(2)");
    EXPECT_EQ(Eval("u:GetContext()"), "nil");
    EXPECT_EQ(Eval("u.context"), "nil");
    Run("u.context = ctx ; u:SetContext(ctx)");
    EXPECT_EQ(Eval("u.context == ctx"), "true");
    EXPECT_EQ(Eval("timer()"), "error: No matching function for overloaded 'new_timer'");
    EXPECT_EQ(Eval("timer(1, 2, 3)"), "error: No matching function for overloaded 'new_timer'");
    // Called with a dot, 5 takes the place of the timer itself, hence argument 1.
    EXPECT_EQ(Eval("t.Start(5)"), "error: Invalid argument 1");
}

TEST_F(TimerScriptTest, SetIntervalRestartsARunningTimerButTheAttributeDoesNot)
{
    Run("t = timer(1)");
    timer *t = Global("t");
    const uintptr_t first = t->GetTimerId();
    // The script method kills the running platform timer and sets a new one, 0.25 s becoming 250
    // ms, whereas SetInterval in C++ leaves it running.
    Run("t:SetInterval(0.25)");
    EXPECT_EQ(FakeTimers::kills, std::vector<uintptr_t>{first});
    ASSERT_EQ(FakeTimers::sets.size(), 2u);
    EXPECT_EQ(FakeTimers::sets[1].milliseconds, 250u);
    EXPECT_EQ(Eval("t:GetInterval()"), "0.25");

    // Assigning the attribute stores the value and nothing more; the running timer keeps its old
    // period until it is next started.
    Run("t.interval = 3");
    EXPECT_EQ(FakeTimers::sets.size(), 2u);
    EXPECT_EQ(Eval("t.interval"), "3");

    // A stopped timer is not started by SetInterval. The 4 s wait for Start, which then asks for
    // 4000 ms.
    Run("t:Stop() ; t:SetInterval(4)");
    EXPECT_EQ(FakeTimers::sets.size(), 2u);
    EXPECT_FALSE(t->IsRunning());
    Run("t:Start()");
    ASSERT_EQ(FakeTimers::sets.size(), 3u);
    EXPECT_EQ(FakeTimers::sets[2].milliseconds, 4000u);
}

TEST_F(TimerScriptTest, AHandlerThatStopsTheTimerFinishesTheFiring)
{
    Run("t = timer(1)\n"
        "t.OnElapsed:connect(function(tm) tm:Stop() ; first = true end)\n"
        "t.OnElapsed:connect(function(tm) second = true end)");
    timer *t = Global("t");
    const uintptr_t id = t->GetTimerId();
    FakeTimers::Tick(id);
    // Stopping inside the first handler must not cut off the second, which belongs to the same
    // tick.
    EXPECT_EQ(Eval("first and second"), "true");
    EXPECT_FALSE(t->IsRunning());
    // Cleared so that a handler run by the late tick below would show.
    Run("first = nil ; second = nil");
    FakeTimers::Tick(id);
    EXPECT_EQ(Eval("first"), "nil");
}

TEST_F(TimerScriptTest, CollectingAnOwnedTimerStopsIt)
{
    Run("t = timer(1)");
    // The id is copied out because the timer itself is gone after the collection.
    const uintptr_t id = Global("t")->GetTimerId();
    Run("t = nil ; collectgarbage() ; collectgarbage()");
    EXPECT_EQ(FakeTimers::kills, std::vector<uintptr_t>{id});
    FakeTimers::Tick(id);  // nothing left to fire
}

} // namespace
