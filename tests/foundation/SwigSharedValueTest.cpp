// Values of not-owned objects are made once while the script holds them: the same
// object pushed again (a script walking the same nodes again) gives the value it
// already has, and only then.
#include "foundation/SwigBinding.h"
#include "platform/script/Script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sharedtest {

class Lamp {
public:
    virtual ~Lamp() = default;
    int32_t GetWatts() const { return m_watts; }

private:
    int32_t m_watts = 40;
};

class Switch {
public:
    virtual ~Switch() = default;
    bool IsOn() const { return m_on; }

private:
    bool m_on = true;
};

// Hands out its lamp by pointer and by reference, as node lookups do.
class Room {
public:
    Lamp *GetLamp() { return &m_lamp; }
    Lamp &LampRef() { return m_lamp; }

private:
    Lamp m_lamp;
};

Room s_room;

lodrin::swig::Module &SharedModule()
{
    static lodrin::swig::Module module("sharedtest");
    return module;
}

using namespace lodrin::swig;

const ClassBinding<Lamp> s_lamp(SharedModule(), {
                                                    .name = "Lamp",
                                                    .pretty = "sharedtest::Lamp *",
                                                    .constructor = Constructor<Lamp>,
                                                    .destructor = DeleteObject<Lamp>,
                                                    .attributes = {{"watts", Method<&Lamp::GetWatts>, nullptr}},
                                                });

const ClassBinding<Switch> s_switch(SharedModule(), {
                                                        .name = "Switch",
                                                        .pretty = "sharedtest::Switch *",
                                                        .constructor = Constructor<Switch>,
                                                        .destructor = DeleteObject<Switch>,
                                                        .attributes = {{"on", Method<&Switch::IsOn>, nullptr}},
                                                    });

const ClassBinding<Room> s_roomBinding(SharedModule(), {
                                                           .name = "Room",
                                                           .pretty = "sharedtest::Room *",
                                                           .methods = {{"GetLamp", Method<&Room::GetLamp>},
                                                                       {"LampRef", Method<&Room::LampRef>}},
                                                       });

} // namespace sharedtest

namespace {

using lodrin::swig::PushObject;
using lodrin::swig::PushShared;
using lodrin::swig::Type;
using lodrin::swig::Value;

struct SharedStateCloser {
    void operator()(lua_State *L) const { platform::script::Close(L); }
};

class SwigSharedValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_state.reset(platform::script::NewState());
        sharedtest::SharedModule().Open(L());
    }
    lua_State *L() { return m_state.get(); }

    // Runs a chunk; "" on success, else the error text.
    std::string Run(const std::string &code)
    {
        if (luaL_loadbuffer(L(), code.data(), code.size(), "test") != 0 || lua_pcall(L(), 0, 0, 0) != 0) {
            std::string error = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "<error>";
            lua_settop(L(), 0);
            return error;
        }
        return "";
    }
    bool Global(const char *name)
    {
        lua_getglobal(L(), name);
        const bool value = lua_toboolean(L(), -1) != 0;
        lua_pop(L(), 1);
        return value;
    }

    sharedtest::Lamp m_lamp;
    sharedtest::Switch m_switch;

private:
    std::unique_ptr<lua_State, SharedStateCloser> m_state;
};

TEST_F(SwigSharedValueTest, TheSameObjectHeldGivesTheSameValue)
{
    PushShared(L(), &m_lamp, Type<sharedtest::Lamp>::descriptor);
    lua_setglobal(L(), "a");
    PushShared(L(), &m_lamp, Type<sharedtest::Lamp>::descriptor);
    lua_setglobal(L(), "b");
    // Another object, and the same object as a value the script owns, are other values.
    sharedtest::Lamp other;
    PushShared(L(), &other, Type<sharedtest::Lamp>::descriptor);
    lua_setglobal(L(), "c");
    PushObject(L(), new sharedtest::Lamp, Type<sharedtest::Lamp>::descriptor, true);
    lua_setglobal(L(), "owned");
    ASSERT_EQ(Run("same = rawequal(a, b) and a.watts == 40\n"
                  "apart = not rawequal(a, c) and not rawequal(a, owned)"),
              "");
    EXPECT_TRUE(Global("same"));
    EXPECT_TRUE(Global("apart"));
    EXPECT_EQ(lua_gettop(L()), 0);

    PushShared(L(), nullptr, Type<sharedtest::Lamp>::descriptor);
    EXPECT_TRUE(lua_isnil(L(), -1));
}

// What a value is must not change by sharing: the type it was pushed as, its not
// owning the object, and its having no owner value are all checked before reuse.
TEST_F(SwigSharedValueTest, AValueThatIsNotWhatThePushAsksForIsNotReused)
{
    struct Case {
        const char *what;
        void (*change)(Value *);
        bool reused;
    };
    static int owner;
    const Case cases[] = {
        {"unchanged", [](Value *) {}, true},
        {"came to own its object", [](Value *v) { v->owned = 1; }, false},
        {"released another way",
         [](Value *v) {
             v->release = [](void *) {
             };
         },
         false},
        {"keeps an owner", [](Value *v) { v->ownerValue = &owner; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Value *first = PushShared(L(), &m_lamp, Type<sharedtest::Lamp>::descriptor);
        ASSERT_NE(first, nullptr);
        c.change(first);
        Value *second = PushShared(L(), &m_lamp, Type<sharedtest::Lamp>::descriptor);
        EXPECT_EQ(second == first, c.reused);
        EXPECT_EQ(lua_rawequal(L(), -1, -2) != 0, c.reused);
        // Put back so that collection does nothing with the test's objects.
        *first = Value{.tag = lodrin::swig::kValueTag,
                       .owned = 0,
                       .type = first->type,
                       .object = first->object,
                       .ownerValue = nullptr,
                       .release = nullptr,
                       .releaseData = nullptr,
                       .ownerRef = 0};
        lua_settop(L(), 0);
    }

    // The same address as another type: a value of each.
    Value *asLamp = PushShared(L(), &m_lamp, Type<sharedtest::Lamp>::descriptor);
    Value *asSwitch = PushShared(L(), &m_lamp, Type<sharedtest::Switch>::descriptor);
    EXPECT_NE(asLamp, asSwitch);
    EXPECT_EQ(asSwitch->type, Type<sharedtest::Switch>::descriptor);
    lua_settop(L(), 0);
}

// Methods that return objects by pointer or reference share; the values are not
// kept alive by the sharing.
TEST_F(SwigSharedValueTest, BoundResultsShareAndAreCollectedWhenLetGo)
{
    PushObject(L(), &sharedtest::s_room, Type<sharedtest::Room>::descriptor, false);
    lua_setglobal(L(), "room");
    ASSERT_EQ(Run("local lamp = room:GetLamp()\n"
                  "shared = rawequal(lamp, room:GetLamp()) and rawequal(lamp, room:LampRef())\n"
                  "seen = setmetatable({}, {__mode = 'k'})\n"
                  "seen[lamp] = true"),
              "");
    // Collected with the chunk's frame gone: only `seen` (weak) and the sharing know it.
    // A value with a finalizer stays a weak key until the collection after its finalizer.
    lua_gc(L(), LUA_GCCOLLECT, 0);
    lua_gc(L(), LUA_GCCOLLECT, 0);
    ASSERT_EQ(Run("collected = next(seen) == nil"), "");
    EXPECT_TRUE(Global("shared"));
    EXPECT_TRUE(Global("collected"));
}

} // namespace
