/*
 * Tests for a C++ reference to a Lua value. References to the same value share one holder, which
 * is listed in a table in the Lua registry until the last of them goes. Each test gets a new state
 * with its own record, and counts the entries of that table to see which holders are still alive.
 * Closing a state empties the references that outlive it, and a value is pushed only on the state
 * it belongs to.
 */
#include "foundation/LuaObjectRef.h"
#include "foundation/LuaStateRecord.h"
#include "platform/script/Script.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using lodrin::LuaObjectRef;

class LuaObjectRefTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = platform::script::NewState();
        record.state = L;
        lua_setawesomedata(L, &record);
    }
    void TearDown() override
    {
        // A test that closes the state itself sets L to null, so it is not closed twice.
        if (L)
            platform::script::Close(L);
    }

    void Run(const char *code)
    {
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    // Takes a reference to a global and leaves the stack as it was. The reference is made before
    // the pop, while the value is still at the index it is given.
    LuaObjectRef Global(const char *name)
    {
        lua_getglobal(L, name);
        LuaObjectRef ref(L, lua_gettop(L));
        lua_pop(L, 1);
        return ref;
    }
    // Entries of the registry's value-to-holder table.
    int TableEntries()
    {
        lua_getfield(L, LUA_REGISTRYINDEX, "__lodr_LuaObjectTable");
        int n = 0;
        if (lua_istable(L, -1)) {
            // The nil key starts the walk. Each turn pops the value and leaves the key for the
            // next lua_next, which pops it at the end, so only the table remains. If the table was
            // never made, the count is 0.
            lua_pushnil(L);
            while (lua_next(L, -2)) {
                ++n;
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
        return n;
    }

    lua_State *L = nullptr;
    lodrin::LuaStateRecord record;
};

TEST_F(LuaObjectRefTest, ReferencesToOneValueShareOneHolder)
{
    Run("t = {x = 7}; u = {}");
    const int top = lua_gettop(L);
    {
        LuaObjectRef a = Global("t");
        LuaObjectRef b = Global("t");
        LuaObjectRef other = Global("u");
        EXPECT_EQ(lua_gettop(L), top);
        EXPECT_EQ(a.GetHolder(), b.GetHolder());
        EXPECT_TRUE(a == b);
        EXPECT_FALSE(a == other);
        EXPECT_EQ(a.GetType(), LUA_TTABLE);
        // Three references but two entries, as a and b share the holder of t.
        EXPECT_EQ(TableEntries(), 2);

        // The reference keeps the value alive without any script reference.
        Run("t = nil; collectgarbage('collect')");
        // Now a alone keeps the table alive, so the entry has to survive the collection.
        b.Reset();
        lua_gc(L, LUA_GCCOLLECT, 0);
        EXPECT_EQ(TableEntries(), 2);
        a.PushValue();
        lua_getfield(L, -1, "x");
        EXPECT_EQ(platform::script::ToInteger(L, -1), 7);
        lua_pop(L, 2);
    }
    EXPECT_EQ(TableEntries(), 0) << "the last release removes the holder's entry";
}

TEST_F(LuaObjectRefTest, CopiesMovesAndAssignmentKeepOneHolderPerValue)
{
    Run("t = {}; u = {}");
    LuaObjectRef a = Global("t");
    LuaObjectRef copy(a);
    LuaObjectRef moved(std::move(copy));
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(moved.GetHolder(), a.GetHolder());

    LuaObjectRef u = Global("u");
    moved = u;
    EXPECT_EQ(moved.GetHolder(), u.GetHolder());
    // The copy was moved into moved, which now refers to u, so a held the last reference to t.
    a = LuaObjectRef();
    EXPECT_EQ(TableEntries(), 1) << "t lost its last reference";
    // Both sides refer to u already. The holder must survive the assignment although the source is
    // emptied.
    u = std::move(moved);
    EXPECT_TRUE(moved.IsEmpty());
    EXPECT_EQ(TableEntries(), 1);
}

TEST_F(LuaObjectRefTest, NilGivesAnEmptyReferenceThatPushesNil)
{
    lua_pushnil(L);
    LuaObjectRef ref(L, -1);
    lua_pop(L, 1);
    EXPECT_TRUE(ref.IsEmpty());
    EXPECT_EQ(ref.GetType(), LUA_TNONE);
    ref.Push(record);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(TableEntries(), 0);
}

TEST_F(LuaObjectRefTest, ReferenceOutlivingItsStateIsEmptied)
{
    Run("f = function() return 1 end");
    LuaObjectRef survivor = Global("f");
    LuaObjectRef second = survivor;
    platform::script::Close(L);
    // Tells TearDown that the state is already closed.
    L = nullptr;
    EXPECT_TRUE(survivor.IsEmpty());
    EXPECT_TRUE(second.IsEmpty());

    lua_State *other = platform::script::NewState();
    lodrin::LuaStateRecord otherRecord{other};
    // An emptied reference still pushes exactly one value, nil, so the stack grows as a caller
    // expects.
    survivor.Push(otherRecord);
    EXPECT_EQ(lua_gettop(other), 1);
    EXPECT_TRUE(lua_isnil(other, -1));
    platform::script::Close(other);
}

TEST_F(LuaObjectRefTest, ValueOfAnotherStatePushesNil)
{
    Run("t = {}");
    LuaObjectRef ref = Global("t");
    lua_State *other = platform::script::NewState();
    lodrin::LuaStateRecord otherRecord{other};
    // The table belongs to L and cannot be used in an unrelated state, so nil takes its place.
    ref.Push(otherRecord);
    EXPECT_TRUE(lua_isnil(other, -1));
    platform::script::Close(other);

    lodrin::LuaStateRecord stateless;
    ref.Push(stateless);  // no state: nothing to push on
    EXPECT_EQ(lua_gettop(L), 0);
}

// A reference made inside a coroutine belongs to the main state, so it outlives
// the coroutine and pushes on the state the handlers run on.
TEST_F(LuaObjectRefTest, ReferenceTakenInACoroutineBelongsToTheMainState)
{
    // The new thread also lies on the stack of L, which keeps it from being collected until it is
    // popped below.
    lua_State *thread = lua_newthread(L);
    Run("t = {}");
    lua_getglobal(thread, "t");
    LuaObjectRef ref(thread, -1);
    lua_pop(thread, 1);
    lua_pop(L, 1);  // the thread
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(ref.GetState(), L);
    ref.Push(record);
    lua_getglobal(L, "t");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
    ref.Reset();
    EXPECT_EQ(TableEntries(), 0);
}

TEST_F(LuaObjectRefTest, NotANumberIsHeldThoughItCannotKeyATable)
{
    // 0/0 gives NaN, which Lua refuses as a table key, so its holder cannot be found by value like
    // the others.
    Run("n = 0/0");
    LuaObjectRef a = Global("n");
    LuaObjectRef b = Global("n");
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_FALSE(a == b) << "NaN is never the same value";
    a.PushValue();
    EXPECT_TRUE(std::isnan(lua_tonumber(L, -1)));
    lua_pop(L, 1);
    a.Reset();
    b.Reset();
    // These holders must also leave nothing behind when they are released.
    EXPECT_EQ(TableEntries(), 0);
}

} // namespace
