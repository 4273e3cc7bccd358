// The asset events seen from a script: handlers get the asset as a typed value.
#include "foundation/LuaObjectRef.h"
#include "foundation/SwigBinding.h"
#include "platform/script/Script.h"
#include "tavra/include/Asset.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/UpdateContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A minimal asset type with its own script binding. A handler can call `asset:Name()` on it, which
// works only if the event passes the asset as a typed object and not as a bare pointer.
class Scripted : public tavra::Asset {
public:
    explicit Scripted(const char16_t *name)
    {
        AddType(u"Scripted");
        SetInstanceName(name);
    }
    Bstrlib::BString Name() const { return GetInstanceName(); }

    // The binding below receives this field's address as its `scriptType`, and
    // `CreateScriptObject` hands the value on with the asset.
    static inline void *s_pvSwigType = nullptr;

protected:
    lodrin::SwigScriptObject CreateScriptObject() override { return {s_pvSwigType, this, 0}; }
};

lodrin::swig::Module &TestModule()
{
    // A function-local static is built on first use, so the module exists before the
    // namespace-scope binding below needs it.
    static lodrin::swig::Module module("assetscripteventtest");
    return module;
}

const lodrin::swig::ClassBinding<Scripted> s_scripted(TestModule(), {
    .name = "Scripted",
    .pretty = "Scripted *",
    .methods = {{"Name", lodrin::swig::Method<&Scripted::Name>}},
    .attributes = {},
    .bases = {},
    .scriptType = &Scripted::s_pvSwigType,
});

class AssetScriptEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = platform::script::NewState();
        TestModule().Open(L);
        // `log(what)` returns a closure that appends "what name" to `seen`, so one script function
        // serves the four events and the table keeps their order.
        ASSERT_EQ(luaL_dostring(L, "seen = {} ; function log(what) return function(asset) "
                                   "seen[#seen + 1] = what .. ' ' .. asset:Name() end end"),
                  0);
    }
    void TearDown() override { platform::script::Close(L); }

    lodrin::LuaObjectRef Handler(const char *what)
    {
        lua_getglobal(L, "log");
        lua_pushstring(L, what);
        lua_call(L, 1, 1);
        // The reference is taken while the closure is still on the stack. The pop then brings the
        // stack back to its height on entry.
        lodrin::LuaObjectRef ref(L, -1);
        lua_pop(L, 1);
        return ref;
    }

    std::string Seen()
    {
        luaL_dostring(L, "return table.concat(seen, ';')");
        // Copied before the pop, since Lua may collect the string once it has left the stack.
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }

    lua_State *L = nullptr;
};

TEST_F(AssetScriptEventTest, HandlersReceiveTheAssetItself)
{
    tavra::MovieClip clip;
    Scripted asset(u"door");
    asset.GetOnLoad_Script().connect(Handler("load"));
    asset.GetOnUpdate().connect(Handler("update"));
    asset.GetOnUnload_Script().connect(Handler("unload"));
    asset.GetOnDetached_Script().connect(Handler("detached"));

    tavra::ObjectContext context;
    context.clip = &clip;
    context.state = L;
    asset.OnAttached(context);
    tavra::UpdateContext update;
    // A single update yields both "load" and "update", because the first update inside the frame
    // window also loads the asset.
    asset.Update(update);
    asset.OnDetached();

    EXPECT_EQ(Seen(), "load door;update door;unload door;detached door");
}

} // namespace
