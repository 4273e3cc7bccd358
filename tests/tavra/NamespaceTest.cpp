// Name spaces: exact names, first registration wins, shared counted ownership,
// and the script-facing kind mirroring names as globals of a real script state.
#include "foundation/SwigBinding.h"
#include "platform/script/Script.h"
#include "tavra/include/Asset.h"
#include "tavra/include/LUAObjectNamespace.h"
#include "tavra/include/ObjectContext.h"
#include "tavra/include/ObjectNamespace.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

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

// The rules of a name space as steps on one space: a name is taken by its
// first asset and held until that asset lets it go; names match unit for unit.
TEST(ObjectNamespaceTest, RegistrationRulesStepByStep)
{
    enum Op { Register, Unregister, Find };
    struct Step {
        Op op;
        std::u16string name;
        int asset;     // index of the asset acting; for Find the one expected, -1 for none
        bool answer;   // Register's and Unregister's result
    };
    const std::u16string longName(300, u'n');
    const std::u16string wide = u"\u00e9t\u00e9 \u4e2d\u6587";
    const Step steps[] = {
        {Register, u"button", 0, true},
        {Register, u"button", 1, false},        // the first asset keeps it
        {Find, u"button", 0, true},
        {Register, u"Button", 1, true},         // case matters
        {Register, u"button ", 2, true},        // so does a trailing space
        {Register, u"butto", 3, true},          // and a prefix
        {Find, u"BUTTON", -1, false},
        {Find, u"Button", 1, true},
        {Register, u"", 4, true},               // the empty name is a name
        {Register, u"", 0, false},
        {Find, u"", 4, true},
        {Register, longName, 5, true},
        {Find, longName, 5, true},
        {Find, longName.substr(1), -1, false},
        {Register, wide, 6, true},
        {Find, wide, 6, true},
        {Find, wide.substr(0, 4), -1, false},
        {Unregister, u"button", 1, false},      // not the asset the name maps to
        {Find, u"button", 0, true},
        {Unregister, u"button", 0, true},
        {Find, u"button", -1, false},
        {Unregister, u"button", 0, false},      // already gone
        {Register, u"button", 1, true},         // free again for another asset
        {Find, u"button", 1, true},
        {Find, u"Button", 1, true},
        {Unregister, u"", 4, true},
        {Find, u"", -1, false},
    };
    ObjectNamespace space;
    Named assets[7];
    size_t held = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step &step = steps[i];
        switch (step.op) {
        case Register:
            EXPECT_EQ(space.RegisterName(step.name.c_str(), &assets[step.asset]), step.answer) << "step " << i;
            held += step.answer ? 1 : 0;
            break;
        case Unregister:
            EXPECT_EQ(space.UnregisterName(step.name.c_str(), &assets[step.asset]), step.answer) << "step " << i;
            held -= step.answer ? 1 : 0;
            break;
        case Find: {
            Asset *found = nullptr;
            EXPECT_EQ(space.FindName(step.name.c_str(), &found), step.answer) << "step " << i;
            EXPECT_EQ(found, step.asset < 0 ? nullptr : &assets[step.asset]) << "step " << i;
            break;
        }
        }
        EXPECT_EQ(space.GetCount(), held) << "step " << i;
    }
}

// Many names, so that the table grows several times: every name still leads to
// its asset, a taken one stays taken, and leaving names leave only themselves.
TEST(ObjectNamespaceTest, NamesHoldThroughGrowth)
{
    ObjectNamespace space;
    constexpr int kNames = 2000;
    std::vector<Named> assets(kNames);
    auto name = [](int i) {
        std::u16string text = u"Sprite_";
        for (char c : std::to_string(i))
            text += char16_t(c);
        return text;
    };
    for (int i = 0; i < kNames; ++i)
        ASSERT_TRUE(space.RegisterName(name(i).c_str(), &assets[i])) << i;
    for (int i = 0; i < kNames; i += 7)
        EXPECT_FALSE(space.RegisterName(name(i).c_str(), &assets[(i + 1) % kNames])) << i;
    for (int i = 0; i < kNames; i += 2)
        ASSERT_TRUE(space.UnregisterName(name(i).c_str(), &assets[i])) << i;
    EXPECT_EQ(space.GetCount(), size_t(kNames / 2));
    for (int i = 0; i < kNames; ++i) {
        Asset *found = nullptr;
        EXPECT_EQ(space.FindName(name(i).c_str(), &found), i % 2 == 1) << i;
        EXPECT_EQ(found, i % 2 == 1 ? &assets[i] : nullptr) << i;
    }
    // Names let go, whether the space kept their entries or not, serve new owners.
    for (int i = 0; i < kNames; i += 2)
        ASSERT_TRUE(space.RegisterName(name(i).c_str(), &assets[(i + 1) % kNames])) << i;
    EXPECT_EQ(space.GetCount(), size_t(kNames));
    for (int i = 0; i < kNames; i += 2) {
        Asset *found = nullptr;
        EXPECT_TRUE(space.FindName(name(i).c_str(), &found)) << i;
        EXPECT_EQ(found, &assets[(i + 1) % kNames]) << i;
        EXPECT_FALSE(space.UnregisterName(name(i).c_str(), &assets[i])) << "the former owner has no say, " << i;
    }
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
