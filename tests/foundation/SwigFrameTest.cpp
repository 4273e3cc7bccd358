// The binding runtime's in-place reads of stack slots, and the member handlers that
// use them, against the script library's own answers.
#include "foundation/LuaFrame.h"
#include "foundation/SwigBinding.h"
#include "platform/script/Script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace frametest {

// Methods only, and a class that adds methods only to it.
class Gauge {
public:
    virtual ~Gauge() = default;
    void Add(int32_t amount) { m_value += amount; }
    int32_t Get() const { return m_value; }
    lodrin::fixed Half() const { return lodrin::fixed::FromRaw(m_value * 0x8000); }

private:
    int32_t m_value = 0;
};

struct Padding {
    virtual ~Padding() = default;
    int64_t padding[2] = {1, 2};
};

// Gauge is not the first base, so its methods see an adjusted pointer.
class DualGauge : public Padding, public Gauge {
public:
    int32_t Twice() const { return Get() * 2; }
};

// Attributes, one read-only; a derived class adds one and inherits the rest.
class Meter {
public:
    virtual ~Meter() = default;
    int32_t GetLevel() const { return m_level; }
    void SetLevel(int32_t level) { m_level = level; }
    bool IsOn() const { return m_on; }
    void SetOn(bool on) { m_on = on; }
    float GetScale() const { return 0.5f; }

private:
    int32_t m_level = 1;
    bool m_on = false;
};

class Dial : public Meter {
public:
    int32_t m_turns = 3;
};

Gauge s_probe;

lodrin::swig::Module &FrameModule()
{
    static lodrin::swig::Module module("frametest");
    return module;
}

using namespace lodrin::swig;

const ClassBinding<Gauge> s_gauge(FrameModule(), {
    .name = "Gauge",
    .pretty = "frametest::Gauge *",
    .constructor = Constructor<Gauge>,
    .destructor = DeleteObject<Gauge>,
    .methods = {{"Add", Method<&Gauge::Add>}, {"Get", Method<&Gauge::Get>}, {"Half", Method<&Gauge::Half>}},
});

const ClassBinding<DualGauge> s_dual(FrameModule(), {
    .name = "DualGauge",
    .pretty = "frametest::DualGauge *",
    .constructor = Constructor<DualGauge>,
    .destructor = DeleteObject<DualGauge>,
    .methods = {{"Twice", Method<&DualGauge::Twice>}},
    .bases = {Base<DualGauge, Gauge>("frametest::Gauge *")},
});

const ClassBinding<Meter> s_meter(FrameModule(), {
    .name = "Meter",
    .pretty = "frametest::Meter *",
    .constructor = Constructor<Meter>,
    .destructor = DeleteObject<Meter>,
    .methods = {{"GetLevel", Method<&Meter::GetLevel>}, {"SetLevel", Method<&Meter::SetLevel>}},
    .attributes = {
        {"level", Method<&Meter::GetLevel>, Method<&Meter::SetLevel>},
        {"on", Method<&Meter::IsOn>, Method<&Meter::SetOn>},
        {"scale", Method<&Meter::GetScale>, nullptr},
    },
});

const ClassBinding<Dial> s_dial(FrameModule(), {
    .name = "Dial",
    .pretty = "frametest::Dial *",
    .constructor = Constructor<Dial>,
    .destructor = DeleteObject<Dial>,
    .attributes = {{"turns", FieldGet<&Dial::m_turns>, FieldSet<&Dial::m_turns>}},
    .bases = {Base<Dial, Meter>("frametest::Meter *")},
});

} // namespace frametest

namespace {

using lodrin::swig::LuaFrame;

struct StateCloser {
    void operator()(lua_State *L) const { platform::script::Close(L); }
};

std::unique_ptr<lua_State, StateCloser> OpenState()
{
    std::unique_ptr<lua_State, StateCloser> state{platform::script::NewState()};
    frametest::FrameModule().Open(state.get());
    return state;
}

// Runs a chunk; "" on success, else the error value as text ("<nil>" for nil).
std::string RunChunk(lua_State *L, const std::string &code)
{
    if (luaL_loadbuffer(L, code.data(), code.size(), "test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        std::string error = lua_isnil(L, -1) ? "<nil>" : lua_isstring(L, -1) ? lua_tostring(L, -1) : "<non-string>";
        lua_settop(L, 0);
        return error;
    }
    return "";
}

std::string Eval(lua_State *L, const std::string &expression)
{
    const std::string error = RunChunk(L, "result = tostring(" + expression + ")");
    if (!error.empty())
        return "error: " + error;
    lua_getglobal(L, "result");
    std::string text = lua_tostring(L, -1);
    lua_settop(L, 0);
    return text;
}

// Restores the process's answer when a test changed it.
class FramePath {
public:
    explicit FramePath(bool usable) : m_before(LuaFrame::Usable()) { LuaFrame::SetUsable(usable && m_before); }
    ~FramePath() { LuaFrame::SetUsable(m_before); }
    FramePath(const FramePath &) = delete;
    FramePath &operator=(const FramePath &) = delete;

private:
    bool m_before;
};

TEST(LuaFrameTest, TheLibraryWeLinkPassesTheComparison)
{
    auto state = OpenState();
    EXPECT_TRUE(LuaFrame::Usable());
}

// Every kind of value, read in place at each position (counted from either end) and
// through the API, inside a called function and at the outermost level.
TEST(LuaFrameTest, ReadsAgreeWithTheApiAtEveryPosition)
{
    auto state = OpenState();
    lua_State *L = state.get();
    ASSERT_TRUE(LuaFrame::Usable());
    static char marker;
    auto pushAll = [](lua_State *S) {
        lua_pushnil(S);
        lua_pushboolean(S, 0);
        lua_pushboolean(S, 1);
        lua_pushnumber(S, -0.0);
        lua_pushnumber(S, NAN);
        lua_pushnumber(S, 1e300);
        lua_pushliteral(S, "12");
        lua_newtable(S);
        lua_newuserdata(S, 0);
        // Ours, and two that are not: our tag in a block of another size, our size without the tag.
        lodrin::swig::PushObject(S, &frametest::s_probe, lodrin::swig::Type<frametest::Gauge>::descriptor, false);
        static_cast<lodrin::swig::Value *>(lua_newuserdata(S, sizeof(lodrin::swig::Value) + 8))->tag =
            lodrin::swig::kValueTag;
        *static_cast<lodrin::swig::Value *>(lua_newuserdata(S, sizeof(lodrin::swig::Value))) = {};
        lua_pushlightuserdata(S, &marker);
        lua_pushcfunction(S, [](lua_State *) { return 0; });
        return lua_gettop(S);
    };
    auto compare = [](lua_State *S, int count) {
        int values = 0;
        for (int i = 1; i <= count; ++i) {
            SCOPED_TRACE(i);
            const LuaFrame::Slot *slot = LuaFrame::At(S, i);
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(LuaFrame::At(S, i - count - 1), slot);
            EXPECT_EQ(slot->type, lua_type(S, i));
            size_t length = 99;
            void *block = LuaFrame::Userdata(slot, length);
            if (lua_type(S, i) == LUA_TUSERDATA) {
                EXPECT_EQ(block, lua_touserdata(S, i));
                EXPECT_EQ(length, lua_objlen(S, i));
            } else {
                EXPECT_EQ(block, nullptr);
            }
            EXPECT_EQ(lodrin::swig::ToBoolean(S, i), lua_toboolean(S, i) != 0);
            const double inPlace = lodrin::swig::ToNumber(S, i);
            const double api = lua_tonumber(S, i);
            EXPECT_TRUE(inPlace == api || (std::isnan(inPlace) && std::isnan(api))) << inPlace << " " << api;
            EXPECT_EQ(std::signbit(inPlace), std::signbit(api));
            const lodrin::swig::Value *value = lodrin::swig::ToValue(S, i);
            {
                const FramePath apiPath(false);
                EXPECT_EQ(value, lodrin::swig::ToValue(S, i));
                EXPECT_EQ(value, lodrin::swig::ToValue(S, i - count - 1));
            }
            if (value) {
                ++values;
                EXPECT_EQ(value->object, &frametest::s_probe);
            }
        }
        EXPECT_EQ(values, 1);
        // Absent positions and pseudo-indices are never read in place.
        EXPECT_EQ(LuaFrame::At(S, count + 1), nullptr);
        EXPECT_EQ(LuaFrame::At(S, -count - 1), nullptr);
        EXPECT_EQ(LuaFrame::At(S, 0), nullptr);
        EXPECT_EQ(LuaFrame::At(S, LUA_REGISTRYINDEX), nullptr);
        EXPECT_EQ(LuaFrame::At(S, LUA_GLOBALSINDEX), nullptr);
        EXPECT_FALSE(lodrin::swig::ToBoolean(S, count + 1));
        EXPECT_EQ(lodrin::swig::ToNumber(S, count + 1), 0.0);
        EXPECT_EQ(lodrin::swig::ToValue(S, count + 1), nullptr);
    };

    lua_pushliteral(L, "beneath");  // the outer level's own value shifts nothing
    lua_remove(L, 1);
    compare(L, pushAll(L));
    lua_settop(L, 0);

    static decltype(compare) *s_compare = nullptr;
    s_compare = &compare;
    lua_pushliteral(L, "caller's value");
    lua_pushcfunction(L, [](lua_State *S) {
        (*s_compare)(S, lua_gettop(S));
        return 0;
    });
    const int count = pushAll(L) - 2;
    ASSERT_EQ(lua_pcall(L, count, 0, 0), 0) << lua_tostring(L, -1);
    EXPECT_EQ(lua_gettop(L), 1);
}

struct BindingCase {
    const char *code;      // run on a fresh value `v` of `make`
    const char *error;     // what running it raises ("" for nothing)
    const char *check;     // then evaluated
    const char *expected;
};

// Classes served each way: a method-only class (its method table is the lookup
// itself), a method-only class whose methods are partly inherited, a class with
// attributes (a handler), and one that inherits them. Each case runs on the
// in-place path and on the API path, first while the member tables are being
// built and then on the built ones.
TEST(LuaFrameTest, ClassesServedEachWayAgreeOnBothPaths)
{
    struct Group {
        const char *make;
        const char *indexType;  // what serves reads once the tables exist
        BindingCase cases[7];
    };
    const Group groups[] = {
        {"Gauge()", "table",
         {{"v:Add(2) v:Add(3.75)", "", "v:Get()", "5"},
          {"v:Add(2)", "", "v:Half()", "1"},
          {"v.Add(Meter(), 1)", "Invalid argument 1", "v:Get()", "0"},
          {"v.Add(nil, 1)", "Invalid argument 1", "v:Get()", "0"},
          {"v.missing = 1", "<nil>", "tostring(v.missing) .. ',' .. tostring(v[1])", "nil,nil"},
          {"v.Get = 1", "<nil>", "type(v.Get)", "function"}}},
        {"DualGauge()", "table",
         {{"v:Add(4)", "", "v:Get() .. ',' .. v:Twice()", "4,8"},
          {"Gauge().Add(v, 6)", "", "v:Twice()", "12"},
          {"v.Twice(Gauge())", "Invalid argument 1", "v:Get()", "0"},
          {"v.Twice(5)", "Invalid argument 1", "v:Get()", "0"},
          {"v.Twice('x')", "Invalid argument 1", "v:Get()", "0"},
          {"v.level = 1", "<nil>", "tostring(v.level)", "nil"}}},
        {"Meter()", "function",
         {{"v.level = 7.5", "", "v.level .. ',' .. v:GetLevel()", "7,7"},
          {"v.on = 1", "", "tostring(v.on)", "true"},
          {"v.scale = 2", "Attempt to set immutable variable: scale", "v.scale", "0.5"},
          {"v.GetLevel(Gauge())", "Invalid argument 1", "v.level", "1"},
          {"v.nothing = 1", "<nil>", "tostring(v.nothing)", "nil"},
          {"v:SetLevel(-2.5)", "", "v.level", "-3"},
          // Called directly without a value, a setter gets nil, not whatever the
          // lookup before it left on the stack.
          {"v.level = 7 getmetatable(v).__newindex(v, 'level')", "", "v.level", "0"}}},
        {"Dial()", "function",
         {{"v.turns = 4 v.level = 2", "", "v.turns .. ',' .. v.level .. ',' .. v:GetLevel()", "4,2,2"},
          {"v.scale = 1", "Attempt to set immutable variable: scale", "v.scale", "0.5"},
          {"getmetatable(Meter()).__newindex(v, 'turns', 9)", "", "v.turns", "9"},
          {"getmetatable(Gauge()).__index(v, 'turns')", "", "(getmetatable(Meter()).__index(v, 'turns'))", "3"},
          {"v.on = false", "", "tostring(v.on)", "false"},
          {"v.Twice = 1", "<nil>", "v:GetLevel()", "1"}}},
    };
    for (const bool inPlace : {true, false}) {
        const FramePath path(inPlace);
        for (const Group &g : groups) {
            for (const BindingCase &c : g.cases) {
                if (!c.code)
                    continue;  // a group with fewer cases
                auto state = OpenState();
                lua_State *L = state.get();
                for (int round = 0; round < 2; ++round) {
                    SCOPED_TRACE(std::string(g.make) + ": " + c.code + (inPlace ? " in place" : " through the API") +
                                 " round " + std::to_string(round));
                    ASSERT_EQ(RunChunk(L, std::string("v = ") + g.make), "");
                    EXPECT_EQ(RunChunk(L, c.code), c.error);
                    EXPECT_EQ(Eval(L, c.check), c.expected);
                    EXPECT_EQ(Eval(L, "type(getmetatable(v).__index)"), g.indexType);
                }
            }
        }
    }
}

} // namespace
