/*
 * Steps property interpolations one update at a time and checks the order of events, callbacks and
 * update requests. A run is started on a property and advanced by its owner's list or by the
 * property's own Update; steps fire OnValueChanged, and a closing update calls the script callback
 * and then fires once more. The fixture gathers events and callbacks in one log, reached through a
 * global because plain Lua C functions have no fixture to refer to. Further tests let the callback
 * restart the run, fail, or delete the owner in the middle of an update.
 */
#include "foundation/LuaStateRecord.h"
#include "platform/script/Script.h"
#include "tavra/include/FixedProperty.h"
#include "tavra/include/Interpolate.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/PropertyList.h"
#include "tavra/include/RectFProperty.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/include/Vector3Property.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavra;
using lodrin::fixed;
using lodrin::LuaObjectRef;

namespace {

int g_errors = 0;

int CountError(lua_State *L)
{
    ++g_errors;
    // Returning the whole stack hands the error message on unchanged.
    return lua_gettop(L);
}

// A property owner as the asset tree has them: the list and its properties.
struct Owner {
    Owner()
    {
        value.SetAnimatable(true);
        list.Add(NameHash(u"Opacity"), &value);
        position.SetAnimatable(true);
        list.Add(NameHash(u"Position"), &position);
    }
    // Declared first, so it is destroyed after the properties whose addresses it was given.
    PropertyList list;
    FixedProperty value;
    Vector3Property position;
};

// One step of the trace of what happened, in order.
std::vector<std::string> *g_log = nullptr;

class InterpolationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_errors = 0;
        g_log = &log;
        L = platform::script::NewState();
        record = {L, &CountError, nullptr, nullptr};
        lua_setawesomedata(L, &record);
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &InterpolationTest::DeleteOwner, 1);
        lua_setglobal(L, "deleteOwner");
        lua_pushcclosure(L, &InterpolationTest::Log, 0);
        lua_setglobal(L, "log");
        owner = std::make_unique<Owner>();
        // Only value is listened to, so steps of position leave no entry in the log.
        owner->value.OnValueChanged.Connect(this, &InterpolationTest::Fired);
    }
    void TearDown() override
    {
        // Properties can hold references to Lua callbacks, so they go before the state is closed.
        owner.reset();
        platform::script::Close(L);
        g_log = nullptr;
    }

    // Raw 16.16 values are turned into decimals and cut to five characters, so 25 logs as 25.00
    // and 100 as 100.0.
    void Fired(const fixed &value) { log.push_back("event " + std::to_string(value.Raw() / 65536.0).substr(0, 5)); }

    static int Log(lua_State *S)
    {
        g_log->push_back(std::string("callback ") + (lua_isnil(S, 1) ? "nil" : lua_tostring(S, 1)));
        return 0;
    }
    static int DeleteOwner(lua_State *S)
    {
        auto *self = static_cast<InterpolationTest *>(lua_touserdata(S, lua_upvalueindex(1)));
        self->owner.reset();
        self->log.push_back("deleted");
        return 0;
    }

    LuaObjectRef Script(const char *expression)
    {
        std::string code = std::string("return ") + expression;
        EXPECT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        // The reference is taken while the value is still on the stack. Clearing the stack
        // afterwards lets tests check that an update left nothing behind.
        LuaObjectRef ref(L, -1);
        lua_settop(L, 0);
        return ref;
    }

    // One update of the owner; answers whether the list survived it.
    bool Update(int frame = 0)
    {
        // Reset each time, so the flag tells whether this very update asked for another.
        context.UpdateRequested = false;
        // A callback may have destroyed owner by the time this returns, so nothing here touches it
        // after the call.
        return owner->list.Update(context, frame);
    }

    lua_State *L = nullptr;
    lodrin::LuaStateRecord record;
    std::unique_ptr<Owner> owner;
    UpdateContext context;
    std::vector<std::string> log;
};

TEST_F(InterpolationTest, ReachesItsEndFiresInOrderAndCallsBackOnce)
{
    // Going from 0 to 100 in 4 steps takes five updates, for 0, 25, 50, 75 and 100. The sixth
    // calls back and fires 100 again, and the last two do nothing.
    owner->value.Interpolate(fixed(), fixed::FromInt(100), 4, 0, Interpolate::Linear,
                             Script("function(x) log(x) end"), Script("'done'"));
    EXPECT_EQ(owner->list.GetAnimationCounter(), 1);
    EXPECT_TRUE(log.empty()) << "the first step waits for the next update";

    std::vector<bool> requested;
    for (int i = 0; i < 8; ++i) {
        Update();
        requested.push_back(context.UpdateRequested);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"event 0.000", "event 25.00", "event 50.00", "event 75.00", "event 100.0",
                                             "callback done", "event 100.0"}));
    // Reaching 100 in the fifth update still asks for another one, which the callback needs.
    EXPECT_EQ(requested, (std::vector<bool>{true, true, true, true, true, false, false, false}));
    EXPECT_EQ(owner->value.Get(), fixed::FromInt(100));
    EXPECT_EQ(owner->value.GetInterpolationState(), nullptr);
    EXPECT_EQ(owner->list.GetAnimationCounter(), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(InterpolationTest, DelayHoldsTheFirstStep)
{
    // Delays 0 and 1 both start at once; delay n takes its first step in update n.
    struct Case {
        int delay;
        int held;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{3, 2}}) {
        log.clear();
        // With delay 3, two updates pass silently while still asking for more, and the third fires
        // 10. The next two fire 20 and then the closing 20, which makes three events whatever the
        // delay.
        owner->value.Interpolate(fixed::FromInt(10), fixed::FromInt(20), 1, c.delay, Interpolate::Linear);
        for (int i = 0; i < c.held; ++i) {
            EXPECT_TRUE(Update());
            EXPECT_TRUE(context.UpdateRequested) << "delay " << c.delay;
        }
        EXPECT_TRUE(log.empty()) << "delay " << c.delay;
        Update();
        EXPECT_EQ(log, std::vector<std::string>{"event 10.00"}) << "delay " << c.delay;
        Update();
        Update();
        EXPECT_EQ(log.size(), 3u);
        EXPECT_EQ(owner->list.GetAnimationCounter(), 0);
    }
}

TEST_F(InterpolationTest, DurationZeroEndsAtOnce)
{
    // With no steps to take, the start value is not reported: the first update goes straight to
    // the callback and the closing event.
    owner->value.Interpolate(fixed(), fixed::FromInt(5), 0, 0, Interpolate::Linear, Script("function() log('end') end"));
    Update();
    EXPECT_EQ(log, (std::vector<std::string>{"callback end", "event 5.000"}));
    EXPECT_FALSE(context.UpdateRequested);
}

TEST_F(InterpolationTest, ClearKeepsTheValueAndNeverCallsBack)
{
    owner->value.Interpolate(fixed(), fixed::FromInt(100), 4, 0, Interpolate::Linear, Script("function() log('x') end"));
    Update();
    Update();
    owner->value.ClearInterpolate();
    EXPECT_EQ(owner->list.GetAnimationCounter(), 0);
    // The two updates reached 0 and then 25. Emptying the log after the run is cancelled means
    // that any later entry would come from a run still alive.
    log.clear();
    for (int i = 0; i < 4; ++i)
        Update();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(owner->value.Get(), fixed::FromInt(25));
}

TEST_F(InterpolationTest, RestartDropsTheFirstCallbackAndCountsOnce)
{
    owner->value.Interpolate(fixed(), fixed::FromInt(100), 4, 0, Interpolate::Linear, Script("function() log('first') end"));
    Update();
    // Replaces a run in progress, so the counter must stay at 1 instead of reaching 2, and the
    // first callback must be dropped.
    owner->value.Interpolate(fixed::FromInt(50), fixed::FromInt(60), 1, 0, Interpolate::Linear,
                             Script("function() log('second') end"));
    EXPECT_EQ(owner->list.GetAnimationCounter(), 1);
    log.clear();
    for (int i = 0; i < 4; ++i)
        Update();
    EXPECT_EQ(log, (std::vector<std::string>{"event 50.00", "event 60.00", "callback second", "event 60.00"}));
}

TEST_F(InterpolationTest, ACallbackMayStartTheNextRun)
{
    lua_pushlightuserdata(L, &owner->value);
    lua_pushcclosure(
        L,
        [](lua_State *S) -> int {
            auto *value = static_cast<FixedProperty *>(lua_touserdata(S, lua_upvalueindex(1)));
            // Starts a run towards 0 while the finished one is still being wound up. The old run's
            // closing event follows with 8, and ending the old run must not cancel the new one.
            value->Interpolate(value->Get(), fixed(), 1, 0, Interpolate::Linear);
            g_log->push_back("restarted");
            return 0;
        },
        1);
    LuaObjectRef restart(L, -1);
    lua_settop(L, 0);

    owner->value.Interpolate(fixed(), fixed::FromInt(8), 0, 0, Interpolate::Linear, restart);
    Update();
    EXPECT_EQ(log, (std::vector<std::string>{"restarted", "event 8.000"}));
    EXPECT_EQ(owner->list.GetAnimationCounter(), 1) << "the new run is counted again";
    Update();
    Update();
    Update();
    EXPECT_EQ(owner->value.Get(), fixed());
    EXPECT_EQ(owner->list.GetAnimationCounter(), 0);
}

TEST_F(InterpolationTest, AScriptErrorInTheCallbackStillFiresTheLastEvent)
{
    owner->value.Interpolate(fixed(), fixed::One(), 0, 0, Interpolate::Linear, Script("function() error('boom') end"));
    Update();
    EXPECT_EQ(g_errors, 1);
    EXPECT_EQ(log, std::vector<std::string>{"event 1.000"});
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(InterpolationTest, ACallbackThatDeletesTheOwnerEndsTheUpdateSafely)
{
    // The other property is still running: the list must stop walking when its owner goes.
    owner->position.Interpolate(Vector3(), Vector3(1, 1, 1), 10, 0, Interpolate::Linear);
    owner->value.Interpolate(fixed(), fixed::One(), 0, 0, Interpolate::Linear, Script("function() deleteOwner() end"));
    // Update has to return false without going on to position or firing the closing event of
    // value, since both are gone.
    EXPECT_FALSE(Update());
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"deleted"}) << "no event after the owner is gone";
}

TEST_F(InterpolationTest, OwnerDeletionFromALoneProperty)
{
    auto lone = std::make_unique<FixedProperty>();
    // The address of the unique_ptr is passed, not that of the property, so the callback can
    // delete the property and leave lone null for the check below.
    lua_pushlightuserdata(L, &lone);
    lua_pushcclosure(
        L,
        [](lua_State *S) -> int {
            static_cast<std::unique_ptr<FixedProperty> *>(lua_touserdata(S, lua_upvalueindex(1)))->reset();
            return 0;
        },
        1);
    LuaObjectRef destroy(L, -1);
    lua_settop(L, 0);
    int fired = 0;
    lone->OnValueChanged.Connect(&fired, +[](int *count, const fixed &) { ++*count; });
    lone->Interpolate(fixed(), fixed::One(), 0, 0, Interpolate::Linear, destroy);
    lone->Update(context, 0);
    EXPECT_EQ(lone, nullptr);
    EXPECT_EQ(fired, 0);
}

TEST_F(InterpolationTest, CompositeValuesEaseEveryComponent)
{
    Vector3Property position;
    // Two updates give step 1 of 4, a quarter of the way. In 16.16, x goes from 0 to 1, y stays at
    // 1 and z goes from -4 to -3.
    position.Interpolate(Vector3(0, 0x10000, -0x40000), Vector3(0x40000, 0x10000, 0), 4, 0, Interpolate::Linear);
    position.Update(context, 0);
    position.Update(context, 0);
    EXPECT_EQ(position.Get(), Vector3(0x10000, 0x10000, -0x30000));

    RectFProperty rect;
    // The second update is step 1 of 2, so each field is halfway.
    rect.Interpolate(RectF(0, 0, 0, 0), RectF(0x20000, 0x40000, 0x60000, 0x80000), 2, 0, Interpolate::Linear);
    rect.Update(context, 0);
    rect.Update(context, 0);
    EXPECT_EQ(rect.Get(), RectF(0x10000, 0x20000, 0x30000, 0x40000));
}

} // namespace
