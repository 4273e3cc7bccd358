#include "foundation/LuaStateRecord.h"
#include "foundation/ProtectedCall.h"
#include "foundation/ScriptGlobal.h"
#include "foundation/SwigBinding.h"
#include "platform/script/Script.h"
#include "tests/support/LimitedAllocator.h"
#include "tests/support/RuntimeBlockCounter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Stands in for the engine's error handler and the movie's frame request.
std::vector<std::string> g_errors;
std::vector<tavra::Movie *> g_updates;
// Whether each call had an effect, as the update was told.
std::vector<bool> g_effects;

// Returns with the error value still on top, so the caller receives it unchanged. A value that is
// neither string nor number, such as a table, has no text and is recorded as "?".
int RecordError(lua_State *L)
{
    const char *message = lua_tostring(L, -1);
    g_errors.push_back(message ? message : "?");
    return 1;
}

void RecordUpdate(tavra::Movie *movie, bool effect)
{
    g_updates.push_back(movie);
    g_effects.push_back(effect);
}

class ProtectedCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks are plain functions without a context, so what they record lives in globals
        // and would otherwise carry over from the test before.
        g_errors.clear();
        g_updates.clear();
        g_effects.clear();
        L = platform::script::NewState();
        record.state = L;
        record.errorHandler = &RecordError;
        record.update = &RecordUpdate;
        record.movie = fakeMovie;
        // The state is handed the address of a fixture member, which is still alive when TearDown
        // closes the state.
        lua_setawesomedata(L, &record);
    }
    void TearDown() override { platform::script::Close(L); }

    void Load(const char *code) { ASSERT_EQ(luaL_loadstring(L, code), 0); }

    lua_State *L = nullptr;
    lodrin::LuaStateRecord record;
    // A made-up address: the hook stores it and the tests compare it, so nothing may dereference
    // it.
    tavra::Movie *fakeMovie = reinterpret_cast<tavra::Movie *>(0x1000);
};

TEST_F(ProtectedCallTest, ScriptErrorGoesThroughTheHandlerAndStillRequestsAFrame)
{
    lua_pushinteger(L, 99);  // something of the caller's beneath
    Load("local a = ... ; error('bad ' .. a)");
    lua_pushstring(L, "input");
    EXPECT_NE(lodrin::ProtectedCall(record, 1, 0), 0);
    ASSERT_EQ(g_errors.size(), 1u);
    // Searched for, not compared whole, because error puts the chunk's position before the text.
    EXPECT_NE(g_errors[0].find("bad input"), std::string::npos) << g_errors[0];
    EXPECT_EQ(g_updates, (std::vector<tavra::Movie *>{fakeMovie}));
    EXPECT_EQ(g_effects, std::vector<bool>{true}) << "a failed call is drawn: it may have changed something first";
    // The error value is left on top for the caller; the handler is gone.
    EXPECT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(lua_tointeger(L, 1), 99);
}

TEST_F(ProtectedCallTest, SuccessLeavesTheResultsAndTellsTheUpdate)
{
    Load("local a, b = ... ; return a + b, 'x'");
    lua_pushinteger(L, 2);
    lua_pushinteger(L, 3);
    EXPECT_EQ(lodrin::ProtectedCall(record, 2, 2), 0);
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(lua_tointeger(L, 1), 5);
    EXPECT_STREQ(lua_tostring(L, 2), "x");
    EXPECT_TRUE(g_errors.empty());
    EXPECT_EQ(g_updates.size(), 1u);
    EXPECT_EQ(g_effects, std::vector<bool>{false}) << "arithmetic changes nothing outside the script";
}

TEST_F(ProtectedCallTest, RunningOutOfMemoryThrowsBadAllocAfterTheFrameRequest)
{
    // Loaded before the limit is set, so it is running the chunk, not compiling it, that runs out
    // of memory.
    Load("big = string.rep('x', 1000000)");
    {
        // A string of 1000000 characters cannot fit in 64 KiB, so string.rep fails. The inner
        // scope lifts the limit before the state is used again, which shows that the state
        // survives the exception.
        testsupport::LimitedAllocator limited(L, 64 * 1024);
        EXPECT_THROW(lodrin::ProtectedCall(record, 0, 0), std::bad_alloc);
    }
    EXPECT_EQ(g_updates.size(), 1u);
    // Drops whatever the call that threw left on the stack.
    lua_settop(L, 0);

    Load("after = 'fine'");
    EXPECT_EQ(lodrin::ProtectedCall(record, 0, 0), 0);
    lua_getglobal(L, "after");
    EXPECT_STREQ(lua_tostring(L, -1), "fine");
}

TEST_F(ProtectedCallTest, RecordWithoutHandlerOrHookStillCalls)
{
    lodrin::LuaStateRecord bare{L};
    Load("error('plain')");
    EXPECT_NE(lodrin::ProtectedCall(bare, 0, 0), 0);
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("plain"), std::string::npos);
    EXPECT_TRUE(g_errors.empty());
    EXPECT_TRUE(g_updates.empty());

    // This record was given no state, and the call reports 0 instead of an error.
    lodrin::LuaStateRecord stateless;
    EXPECT_EQ(lodrin::ProtectedCall(stateless, 0, 0), 0);
    EXPECT_TRUE(g_updates.empty());
}

using testsupport::RuntimeBlockCounter;

// The message handler is made once for the state: calls after the first take no
// block of their own, whether the script returns or fails, and the handler still
// sees every failure.
TEST_F(ProtectedCallTest, RepeatedCallsTakeNoBlock)
{
    // Level 0 keeps error from adding a position, and the value is an existing table, so the
    // script itself builds no new string when it fails. The function and the table stay in slots 1
    // and 2, and each call pushes copies of them.
    Load("local fail, value = ... ; if fail then error(value, 0) end ; return value");
    const int function = lua_gettop(L);
    lua_newtable(L);
    const int errorValue = lua_gettop(L);
    const auto call = [&](bool fail) {
        lua_pushvalue(L, function);
        lua_pushboolean(L, fail);
        lua_pushvalue(L, errorValue);
        const int status = lodrin::ProtectedCall(record, 2, 1);
        // Success returns the table and failure raises it, so both paths must leave the very same
        // object on top.
        EXPECT_TRUE(lua_rawequal(L, -1, errorValue));
        lua_pop(L, 1);
        return status;
    };
    // One success and one failure run before the counter starts, so blocks taken once for the
    // state are not counted.
    EXPECT_EQ(call(false), 0);
    EXPECT_NE(call(true), 0);
    g_errors.clear();
    g_updates.clear();

    RuntimeBlockCounter counter(L);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(call(false), 0);
        EXPECT_NE(call(true), 0);
    }
    EXPECT_EQ(counter.Blocks(), 0);
    EXPECT_EQ(g_errors.size(), 8u);
    EXPECT_EQ(g_updates.size(), 16u);
    EXPECT_EQ(lua_gettop(L), errorValue);
}

// Another handler on the same state takes over from the one kept for it.
int OtherError(lua_State *)
{
    g_errors.push_back("other");
    return 1;
}

TEST_F(ProtectedCallTest, AnotherHandlerOnTheStateIsTheOneCalled)
{
    Load("error('first')");
    EXPECT_NE(lodrin::ProtectedCall(record, 0, 0), 0);
    lua_settop(L, 0);
    // The state already keeps a handler for RecordError. If the call reused it without comparing,
    // the second error would be recorded with its text instead of "other".
    record.errorHandler = &OtherError;
    Load("error('second')");
    EXPECT_NE(lodrin::ProtectedCall(record, 0, 0), 0);
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_NE(g_errors[0].find("first"), std::string::npos) << g_errors[0];
    EXPECT_EQ(g_errors[1], "other");
}

// What a script call through the bindings counts as an effect: calls that may
// change the object do; reads (a const method, an attribute, a field, a read
// written by hand) do not, nor does anything the script does with its own values.
// The update after each call is told which it was.
struct Lamp {
    int level = 0;
    int brightness = 7;
    int GetLevel() const { return level; }
    void SetLevel(int value) { level = value; }
    // Not const, as many engine getters are (they hand out a property to set through).
    int &Level() { return level; }
    // Turns 0 into 1 and any other level into 0, so a level of 4 becomes 0.
    int Switch() { return level = level ? 0 : 1; }
    // The binding receives the address of this variable as scriptType, and the tests read the type
    // from it when they push or compare objects.
    static void *s_pvSwigType;
};
void *Lamp::s_pvSwigType = nullptr;

// ReadGuard in place of Guard is what declares a handwritten function a read. SetLevelByHand uses
// Guard, and its call counts as an effect.
int ReadLevelByHand(lua_State *L)
{
    return lodrin::swig::ReadGuard(L, [L]() -> int {
        lua_pushinteger(L, lodrin::swig::SelfArg<Lamp>(L)->level);
        return 1;
    });
}
int SetLevelByHand(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        lodrin::swig::SelfArg<Lamp>(L)->level = int(lua_tointeger(L, 2));
        return 0;
    });
}
// Uses the ordinary Guard and the non-const Level, yet reading the attribute counts as no effect,
// because it is bound as the attribute's getter.
int GetLevelAttribute(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        lua_pushinteger(L, lodrin::swig::SelfArg<Lamp>(L)->Level());
        return 1;
    });
}

lodrin::swig::Module &LampModule()
{
    // Built on first use, so the module is ready when the static binding below registers itself
    // during start-up.
    static lodrin::swig::Module module("scripteffecttest");
    return module;
}

const lodrin::swig::ClassBinding<Lamp>
    s_lamp(LampModule(), {
                             .name = "Lamp",
                             .pretty = "Lamp *",
                             .constructor = lodrin::swig::Constructor<Lamp>,
                             .destructor = lodrin::swig::DeleteObject<Lamp>,
                             .methods = {{"GetLevel", lodrin::swig::Method<&Lamp::GetLevel>},
                                         {"SetLevel", lodrin::swig::Method<&Lamp::SetLevel>},
                                         {"Switch", lodrin::swig::Method<&Lamp::Switch>},
                                         {"ReadLevel", &ReadLevelByHand},
                                         {"PutLevel", &SetLevelByHand}},
                             .attributes = {{"Level", &GetLevelAttribute, lodrin::swig::Method<&Lamp::SetLevel>},
                                            {"brightness", lodrin::swig::FieldGet<&Lamp::brightness>,
                                             lodrin::swig::FieldSet<&Lamp::brightness>}},
                             .bases = {},
                             .scriptType = &Lamp::s_pvSwigType,
                         });

TEST_F(ProtectedCallTest, OnlyACallThatMayChangeAnObjectIsAnEffect)
{
    LampModule().Open(L);
    Lamp lamp;
    // The final 0 says that the script does not own the object. The lamp is a local and is gone
    // before TearDown closes the state, so the script's value must not delete it.
    lodrin::SwigScriptObject{Lamp::s_pvSwigType, &lamp, 0}.Push(L);
    lua_setglobal(L, "lamp");
    struct Case {
        const char *code;
        bool effect;
    } const cases[] = {
        {"local t = {1, 2}; t[3] = #t .. string.format('%d', math.abs(-3))", false},
        {"local a = lamp:GetLevel()", false},
        {"local a = lamp.Level + lamp.brightness", false},
        {"local a = lamp:ReadLevel()", false},
        {"local a = lamp.Level; if a > 100 then lamp:SetLevel(0) end", false},
        {"lamp:SetLevel(lamp:GetLevel())", true},
        {"lamp:Switch()", true},
        {"lamp.Level = 2", true},
        {"lamp.brightness = 3", true},
        {"lamp:PutLevel(4)", true},
        {"local other = Lamp()", true},
        {"local a = lamp.Level; lamp:Switch(); local b = lamp.Level", true},
    };
    // The cases share one lamp, so their order matters: the level goes from 0 to 1, 2, 4 and back
    // to 0. What counts is the calls made: SetLevel in a branch not taken is no effect, while
    // setting the level to its present value is one.
    for (const Case &c : cases) {
        g_effects.clear();
        Load(c.code);
        EXPECT_EQ(lodrin::ProtectedCall(record, 0, 0), 0) << c.code << ": " << lua_tostring(L, -1);
        lua_settop(L, 0);
        EXPECT_EQ(g_effects, std::vector<bool>{c.effect}) << c.code;
    }
    EXPECT_EQ(lamp.level, 0) << "put at 4, then switched off";
    EXPECT_EQ(lamp.brightness, 3);
}

// A published shell object whose script-global base is not its first base.
struct Primary {
    // The virtual table and the padding push the ScriptGlobal base away from the start of
    // Published. Publishing the base's own address would make GetTag read the wrong memory.
    virtual ~Primary() = default;
    int padding[4] = {};
};

class Published : public Primary, public lodrin::ScriptGlobal<Published> {
public:
    // A null name leaves the inherited m_name at its default, which the last test expects to read
    // as an empty string.
    explicit Published(const char16_t *name, int tag) : m_tag(tag)
    {
        if (name)
            m_name = name;
    }
    int GetTag() const { return m_tag; }
    static void *s_pvSwigType;

private:
    int m_tag;
};
void *Published::s_pvSwigType = nullptr;

lodrin::swig::Module &TestModule()
{
    static lodrin::swig::Module module("scriptobjecttest");
    return module;
}

// No constructor or destructor is given, since the instances here are made and owned by C++.
const lodrin::swig::ClassBinding<Published> s_published(TestModule(), {
    .name = "Published",
    .pretty = "Published *",
    .methods = {{"GetTag", lodrin::swig::Method<&Published::GetTag>}},
    .attributes = {},
    .bases = {},
    .scriptType = &Published::s_pvSwigType,
});

class ScriptGlobalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = platform::script::NewState();
        TestModule().Open(L);
    }
    void TearDown() override { platform::script::Close(L); }
    void Run(const char *code) { ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1); }

    lua_State *L = nullptr;
};

TEST_F(ScriptGlobalTest, PublishingSetsTheWholeObjectWithARawSet)
{
    // Lua calls __newindex for an ordinary assignment to a missing key. Publishing must bypass it,
    // so the count comes from "tag" alone, and just once: rawset creates the key, and the second
    // assignment finds it there.
    Run("assigned = 0 ; setmetatable(_G, {__newindex = function(t, k, v) assigned = assigned + 1 ; rawset(t, k, v) end})");
    Published first(u"_application", 11);
    Published second(u"_application", 22);
    // A value of the caller's, to show that Publish leaves the stack as it found it.
    lua_pushinteger(L, 5);
    first.Publish(L);
    EXPECT_EQ(lua_gettop(L), 1);
    Run("tag = _application:GetTag()");
    lua_getglobal(L, "tag");
    EXPECT_EQ(platform::script::ToInteger(L, -1), 11) << "the object arrives as its own class";
    lua_pop(L, 1);

    second.Publish(L);
    Run("tag = _application:GetTag()");
    lua_getglobal(L, "tag");
    EXPECT_EQ(platform::script::ToInteger(L, -1), 22) << "a second publishing replaces the first";
    lua_getglobal(L, "assigned");
    EXPECT_EQ(lua_tointeger(L, -1), 1) << "only the script's own new global \"tag\" went through __newindex";
    // Takes off "assigned", "tag" and the 5 pushed at the start.
    lua_pop(L, 3);
}

TEST_F(ScriptGlobalTest, UnnamedGlobalHasAnEmptyName)
{
    Published unnamed(nullptr, 1);
    const char16_t *name = unnamed.GetName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name[0], u'\0');
    const lodrin::SwigScriptObject object = unnamed.CreateScriptObject();
    // The address must be that of the whole object, not of the ScriptGlobal base, which lies at an
    // offset inside it.
    EXPECT_EQ(object.object, static_cast<void *>(&unnamed));
    EXPECT_EQ(object.type, Published::s_pvSwigType);
    EXPECT_EQ(object.owned, 0);
}

} // namespace
