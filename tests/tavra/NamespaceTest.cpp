// Name spaces: exact names, first registration wins, shared counted ownership,
// and the script-facing kind mirroring names as globals of a real script state.
#include "foundation/SwigBinding.h"
#include "platform/script/Script.h"
#include "tavra/include/Asset.h"
#include "tavra/include/LUAObjectNamespace.h"
#include "tavra/include/ObjectContext.h"
#include "tavra/include/ObjectNamespace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tavra::Asset;
using tavra::LUAObjectNamespace;
using tavra::NamespacePtr;
using tavra::ObjectContext;
using tavra::ObjectNamespace;

// An asset of a bound script class, so that its script object has a type.
class Named : public Asset {
public:
    explicit Named(const char16_t *name = u"")
    {
        AddType(u"Named");
        SetTypeName(u"Named");
        SetInstanceName(name);
    }
    Bstrlib::BString Name() const { return GetInstanceName(); }
    int Serial() const { return serial; }

    int serial = 0;
    static inline void *s_pvSwigType = nullptr;

protected:
    lodrin::SwigScriptObject CreateScriptObject() override { return {s_pvSwigType, this, 0}; }
};

lodrin::swig::Module &TestModule()
{
    static lodrin::swig::Module module("namespacetest");
    return module;
}

const lodrin::swig::ClassBinding<Named> s_named(TestModule(), {
    .name = "Named",
    .pretty = "Named *",
    .methods = {{"Name", lodrin::swig::Method<&Named::Name>}, {"Serial", lodrin::swig::Method<&Named::Serial>}},
    .attributes = {},
    .bases = {},
    .scriptType = &Named::s_pvSwigType,
});

// Records its own deletion.
class CountedNamespace : public ObjectNamespace {
public:
    explicit CountedNamespace(bool &deleted) : m_deleted(deleted) {}
    ~CountedNamespace() override { m_deleted = true; }

private:
    bool &m_deleted;
};

TEST(ObjectNamespaceTest, FirstRegistrationKeepsTheName)
{
    ObjectNamespace space;
    Named first, second;
    EXPECT_TRUE(space.RegisterName(u"button", &first));
    EXPECT_FALSE(space.RegisterName(u"button", &second));

    Asset *found = nullptr;
    ASSERT_TRUE(space.FindName(u"button", &found));
    EXPECT_EQ(found, &first);

    EXPECT_FALSE(space.UnregisterName(u"button", &second)) << "the name maps to another asset";
    ASSERT_TRUE(space.FindName(u"button", &found));
    EXPECT_EQ(found, &first);

    EXPECT_TRUE(space.UnregisterName(u"button", &first));
    EXPECT_FALSE(space.FindName(u"button", &found));
    EXPECT_FALSE(space.UnregisterName(u"button", &first)) << "already gone";
}

TEST(ObjectNamespaceTest, NamesAreExact)
{
    ObjectNamespace space;
    Named lower, upper, spaced;
    EXPECT_TRUE(space.RegisterName(u"item", &lower));
    EXPECT_TRUE(space.RegisterName(u"Item", &upper));
    EXPECT_TRUE(space.RegisterName(u"item ", &spaced));
    EXPECT_EQ(space.GetCount(), 3u);

    Asset *found = nullptr;
    ASSERT_TRUE(space.FindName(u"Item", &found));
    EXPECT_EQ(found, &upper);
    EXPECT_FALSE(space.FindName(u"ITEM", &found));
}

TEST(ObjectNamespaceTest, NullArgumentsAnswerFalse)
{
    ObjectNamespace space;
    Named asset;
    ASSERT_TRUE(space.RegisterName(u"a", &asset));
    EXPECT_FALSE(space.RegisterName(nullptr, &asset));
    EXPECT_FALSE(space.UnregisterName(nullptr, &asset));
    Asset *found = &asset;
    EXPECT_FALSE(space.FindName(nullptr, &found));
    EXPECT_FALSE(space.FindName(u"a", static_cast<Asset **>(nullptr)));
    EXPECT_EQ(space.GetCount(), 1u);
}

TEST(ObjectNamespaceTest, ContextsShareOneCountedNamespace)
{
    bool deleted = false;
    auto *space = new CountedNamespace(deleted);
    EXPECT_EQ(space->GetRefCount(), 0);
    {
        ObjectContext first;
        first.nameSpace = space;
        EXPECT_EQ(space->GetRefCount(), 1);
        {
            ObjectContext copy = first;
            EXPECT_EQ(space->GetRefCount(), 2);
        }
        EXPECT_EQ(space->GetRefCount(), 1);
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted) << "the last context deletes the name space";
}

class LuaNamespaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = platform::script::NewState();
        TestModule().Open(L);
    }
    void TearDown() override { platform::script::Close(L); }

    std::string Eval(const char *expression)
    {
        const std::string code = std::string("return ") + expression;
        if (luaL_dostring(L, code.c_str()) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        std::u16string text;
        std::string result = platform::script::ToString16(L, -1, text) ? std::string(text.begin(), text.end())
                                                                          : std::string(luaL_typename(L, -1));
        lua_pop(L, 1);
        return result;
    }

    lua_State *L = nullptr;
};

TEST_F(LuaNamespaceTest, ScriptLookupGivesTheRegisteredScriptObject)
{
    ObjectNamespace space;
    Named asset(u"hero");
    ObjectContext context;
    context.nameSpace = &space;
    // A bare context never adopts a stack object: keep one extra reference.
    NamespacePtr keep(&space);
    asset.OnAttached(context);

    const lodrin::SwigScriptObject object = space.FindName(u"hero");
    EXPECT_EQ(object.object, static_cast<void *>(&asset));
    EXPECT_EQ(object.type, Named::s_pvSwigType);

    const lodrin::SwigScriptObject missing = space.FindName(u"villain");
    EXPECT_EQ(missing.type, nullptr);
    EXPECT_EQ(missing.object, nullptr);
    EXPECT_EQ(missing.owned, 0);
    asset.OnDetached();
    keep.detach();
}

TEST_F(LuaNamespaceTest, RegisteredNamesBecomeGlobals)
{
    NamespacePtr space(new LUAObjectNamespace(L));
    Named first(u"button"), second(u"button");
    first.serial = 1;
    second.serial = 2;
    ObjectContext context;
    context.state = L;
    context.nameSpace = space;

    first.OnAttached(context);
    EXPECT_EQ(Eval("button:Name()"), "button");
    EXPECT_EQ(Eval("button:Serial()"), "1");

    second.OnAttached(context);
    EXPECT_EQ(Eval("button:Serial()"), "1") << "a refused duplicate leaves the global alone";

    second.OnDetached();
    EXPECT_EQ(Eval("button:Serial()"), "1") << "unregistering the second changes nothing";

    first.OnDetached();
    EXPECT_EQ(Eval("button"), "nil");
    Asset *found = nullptr;
    EXPECT_FALSE(space->FindName(u"button", &found));
}

TEST_F(LuaNamespaceTest, NamesWithAnyUnitsMirrorExactly)
{
    NamespacePtr space(new LUAObjectNamespace(L));
    ObjectContext context;
    context.state = L;
    context.nameSpace = space;
    Named accented(u"caf\u00e9"), plain(u"cafe");
    accented.serial = 7;
    plain.serial = 8;
    accented.OnAttached(context);
    plain.OnAttached(context);
    EXPECT_EQ(Eval("_G['caf\xc3\xa9']:Serial()"), "7");
    EXPECT_EQ(Eval("cafe:Serial()"), "8");

    accented.OnDetached();
    EXPECT_EQ(Eval("_G['caf\xc3\xa9']"), "nil");
    EXPECT_EQ(Eval("cafe:Serial()"), "8");
    plain.OnDetached();
    EXPECT_EQ(Eval("cafe"), "nil");
}

TEST_F(LuaNamespaceTest, AnAssetWithoutInstanceNameIsNeverRegistered)
{
    auto *space = new LUAObjectNamespace(L);
    NamespacePtr keep(space);
    Named unnamed;
    ObjectContext context;
    context.state = L;
    context.nameSpace = space;
    unnamed.OnAttached(context);
    EXPECT_EQ(space->GetCount(), 0u);
    EXPECT_EQ(Eval("_G['']"), "nil");
    unnamed.OnDetached();
}

TEST_F(LuaNamespaceTest, AnAssetRenamedWhileAttachedLeavesNoStaleName)
{
    NamespacePtr space(new LUAObjectNamespace(L));
    ObjectContext context;
    context.state = L;
    context.nameSpace = space;
    {
        Named asset(u"old");
        asset.OnAttached(context);
        asset.SetInstanceName(u"new");
        // Destroyed while attached: the name it registered goes with it.
    }
    Asset *found = nullptr;
    EXPECT_FALSE(space->FindName(u"old", &found));
    EXPECT_EQ(Eval("old"), "nil");
}

// Names registered before the state exists become its globals when it is given,
// exactly as if each had been published on arrival: the first holder of a name
// keeps it, names that left are absent, names that came back belong to whoever
// holds them now; later names are published as they come.
TEST_F(LuaNamespaceTest, ADeferredNamespacePublishesWhatStillHoldsWhenItGetsItsState)
{
    auto *space = new LUAObjectNamespace(LUAObjectNamespace::Deferred());
    NamespacePtr keep(space);
    ObjectContext context;
    context.nameSpace = space;
    Named first(u"button"), second(u"button"), gone(u"gone"), back(u"back"), other(u"back");
    first.serial = 1;
    second.serial = 2;
    back.serial = 3;
    other.serial = 4;
    first.OnAttached(context);
    second.OnAttached(context);
    gone.OnAttached(context);
    back.OnAttached(context);
    // Many comings and goings while waiting: the list of waiting names stays bounded
    // in effect, and what holds at the end is what counts.
    for (int i = 0; i < 100; ++i) {
        gone.OnDetached();
        gone.OnAttached(context);
        back.OnDetached();
        other.OnAttached(context);
        other.OnDetached();
        back.OnAttached(context);
    }
    gone.OnDetached();
    EXPECT_EQ(Eval("button"), "nil") << "nothing reaches a state before it is given";

    space->Publish(L);
    EXPECT_FALSE(space->IsDeferred());
    EXPECT_EQ(space->GetState(), L);
    EXPECT_EQ(Eval("button:Serial()"), "1");
    EXPECT_EQ(Eval("gone"), "nil");
    EXPECT_EQ(Eval("back:Serial()"), "3");

    Named late(u"late");
    late.serial = 5;
    late.OnAttached(context);
    EXPECT_EQ(Eval("late:Serial()"), "5");
    back.OnDetached();
    EXPECT_EQ(Eval("back"), "nil");

    late.OnDetached();
    second.OnDetached();
    first.OnDetached();
}

} // namespace
