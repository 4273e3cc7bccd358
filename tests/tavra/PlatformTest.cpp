// The platform plug-in registry: exact type names, registration order, and what
// the GLES platform adds to the common plug-ins.
#include "tavra/include/GLESPlatform.h"

#include "platform/script/Script.h"
#include "tavra/include/Asset.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/Movie.h"
#include "tavra/include/Scene.h"
#include "tavra/include/PlatformPlugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tavra::Asset;

// Names come out in the order the platform lists its plug-ins, so comparing the returned vector
// checks membership and registration order at once.
std::vector<std::u16string> AssetNames(const tavra::Platform &platform)
{
    std::vector<std::u16string> names;
    for (const tavra::AssetPluginBase *plugin : platform.GetAssetPlugins())
        names.emplace_back(plugin->GetTypeName());
    return names;
}

TEST(PlatformTest, PluginCreatesOnlyTheGLESPlatform)
{
    // Create answers through a bool and a pointer reference. The caller owns the platform it gets,
    // so it goes into a unique_ptr as soon as it is known not to be null.
    tavra::GLESPlatformPlugin plugin;
    tavra::Platform *made = nullptr;
    ASSERT_TRUE(plugin.Create(u"GLESPlatform", made));
    ASSERT_NE(made, nullptr);
    std::unique_ptr<tavra::Platform> owned(made);
    EXPECT_TRUE(made->GetAssetPlugins().IsEmpty()) << "plug-ins come with Initialize";
    EXPECT_TRUE(made->GetCharacterPlugins().IsEmpty());

    // Each wrong name breaks the match in one way: case, a trailing space, a leading space, a mere
    // prefix, nothing at all. None is trimmed or folded into a match, and the pointer stays null.
    for (const char16_t *name : {u"glesplatform", u"GLESPlatform ", u" GLESPlatform", u"GLES", u""}) {
        tavra::Platform *none = nullptr;
        EXPECT_FALSE(plugin.Create(name, none));
        EXPECT_EQ(none, nullptr);
    }
}

TEST(PlatformTest, InitializeRegistersTheCommonPluginsBeforeTheGLESOnes)
{
    tavra::Platform common;
    EXPECT_TRUE(common.Initialize());
    EXPECT_EQ(AssetNames(common), (std::vector<std::u16string>{u"Group", u"Component", u"Behavior", u"Sound",
                                                                 u"ListView", u"SequentialListView"}));

    // The GLES list has to begin with the same six names in the same order, followed by its own
    // six.
    tavra::GLESPlatform gles;
    EXPECT_TRUE(gles.Initialize());
    EXPECT_EQ(AssetNames(gles),
              (std::vector<std::u16string>{u"Group", u"Component", u"Behavior", u"Sound", u"ListView",
                                            u"SequentialListView", u"GLESSprite2D", u"GLESTexture", u"GLESText",
                                            u"2D Camera", u"3D Camera", u"GLESMask"}));
}

TEST(PlatformTest, CreatesAssetsByTheirExactTypeName)
{
    tavra::GLESPlatform platform;
    platform.Initialize();
    struct Case {
        const char16_t *name;
        const char16_t *typeName;  // what the asset's type list answers to
    };
    // The name an asset is created by need not be its type name: "3D Camera" yields an asset that
    // answers to GLESPerspectiveCamera, while "2D Camera" answers to its own name.
    const Case cases[] = {
        {u"Group", u"Group"},
        {u"Component", u"Component"},
        {u"Behavior", u"Behavior"},
        {u"Sound", u"Sound"},
        {u"GLESSprite2D", u"GLESSprite2D"},
        {u"GLESTexture", u"GLESTexture"},
        {u"GLESText", u"GLESText"},
        {u"2D Camera", u"2D Camera"},
        {u"3D Camera", u"GLESPerspectiveCamera"},
        {u"GLESMask", u"GLESMask"},
        {u"ListView", u"ListView"},
        {u"SequentialListView", u"SequentialListView"},
    };
    for (const Case &c : cases) {
        Asset *asset = nullptr;
        // Narrows each char16_t to a char, enough for these ASCII names, so that a failure says
        // which case it belongs to.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        ASSERT_TRUE(platform.CreateAsset(c.name, asset));
        ASSERT_NE(asset, nullptr);
        EXPECT_TRUE(asset->TypeOf(c.typeName));
        delete asset;
    }

    // The out pointer starts at a real object instead of null, so a failed lookup that wrote null
    // would be noticed as well as one that wrote an asset.
    Asset sentinel;
    for (const char16_t *name : {u"glessprite2d", u"GLESSprite2D ", u" Group", u"Camera", u"Scene", u"listview", u""}) {
        Asset *out = &sentinel;
        EXPECT_FALSE(platform.CreateAsset(name, out));
        EXPECT_EQ(out, &sentinel) << "the out reference is untouched when nothing matches";
    }
}

TEST(PlatformTest, OnlyTheGLESPlatformMakesAStage)
{
    tavra::GLESPlatform gles;
    // A null out pointer is answered with false, not written through.
    EXPECT_FALSE(gles.CreateStage(nullptr));
    tavra::Stage *stage = nullptr;
    ASSERT_TRUE(gles.CreateStage(&stage));
    std::unique_ptr<tavra::Stage> owned(stage);
    EXPECT_NE(dynamic_cast<tavra::GLESStage *>(stage), nullptr);
    // A stage fresh from the platform has no window yet.
    EXPECT_EQ(stage->GetWindow(), nullptr);

    tavra::Platform common;
    tavra::Stage *none = nullptr;
    EXPECT_FALSE(common.CreateStage(&none));
    EXPECT_EQ(none, nullptr);
}

TEST(PlatformTest, RegisterScriptModuleOpensTheEngineModule)
{
    lua_State *L = platform::script::NewState();
    ASSERT_NE(L, nullptr);
    tavra::GLESPlatform platform;
    EXPECT_TRUE(platform.RegisterScriptModule(L));
    // Pushes the global, or nil if the module did not define it; the pop below leaves the stack as
    // it was.
    lua_getglobal(L, "ElapsedTimer");
    EXPECT_FALSE(lua_isnil(L, -1));
    lua_pop(L, 1);
    // These are static members of the classes and not values inside the Lua state; they have to be
    // set once the module is registered.
    EXPECT_NE(tavra::Movie::s_pvSwigType, nullptr);
    EXPECT_NE(tavra::Scene::s_pvSwigType, nullptr);
    platform::script::Close(L);
}

} // namespace
