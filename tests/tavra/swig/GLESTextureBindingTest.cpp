// The script class "GLESTexture": its constructor, its texture coordinates and
// the texture overloads.
#include "foundation/SwigRuntime.h"
#include "platform/script/Script.h"
#include "tavra/include/GLESTexture.h"
#include "tavra/swig/tavraluabindings.h"

#include "tests/tavra/swig/EngineScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using tavra::GLESTexture;

// Publishes a native texture stage to Lua as a not-owned global and checks what the script can
// read from it and hand to it. Refused calls are recognised by their error text, and the native
// stage is then asked whether it still has no texture.
class TextureBindingTest : public bindingtest::EngineScriptTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(luaopen_tavra(L), 1);
        Set("stage", &stage, GLESTexture::s_pvSwigType);
    }

    GLESTexture stage;
};

TEST_F(TextureBindingTest, TextureCoordsIsTheStagesOwnProperty)
{
    ASSERT_EQ(Run("uv = stage.TextureCoords"), "");
    lua_getglobal(L, "uv");
    lodrin::swig::Value *uv = lodrin::swig::ToValue(L, -1);
    // The pointer stays usable after the pop because the global uv still refers to the value.
    lua_pop(L, 1);
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->object, &stage.GetTextureCoords());
    EXPECT_FALSE(uv->owned);
    EXPECT_EQ(Run("stage.TextureCoords = RectF(0, 0, 1, 1)"), "Invalid argument 2");

    // A script-made stage has the class's methods.
    ASSERT_EQ(Run("made = GLESTexture()"), "");
    EXPECT_EQ(String("swig_type(made)"), "tavra::GLESTexture *");
    EXPECT_EQ(Run("made:SetTexture()"), "No matching function for overloaded 'GLESTexture_SetTexture'");
}

TEST_F(TextureBindingTest, SetTextureTakesAnImageOrASharedTextureOnly)
{
    // With self these are one and three arguments, and only a count of two reaches the type checks
    // below.
    for (const char *call : {"stage:SetTexture()", "stage:SetTexture(1, 2)"})
        EXPECT_EQ(Run(call), "No matching function for overloaded 'GLESTexture_SetTexture'") << call;
    // A string has the right count but is not converted to a path here, unlike in the sprite's
    // SetTexture.
    EXPECT_EQ(Run("stage:SetTexture('a.png')"), "Invalid argument 2");
    EXPECT_EQ(Run("stage:SetTexture(RectF())"), "Invalid argument 2");
    EXPECT_EQ(Run("local f = stage.SetTexture f(RectF(), 'a.png')"), "Invalid argument 1");
    EXPECT_FALSE(stage.IsTextureSet());
}

} // namespace
