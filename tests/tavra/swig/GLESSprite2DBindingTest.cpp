// The script class "GLESSprite2D": colour through the property, property
// attributes, the texture overload dispatch and the node members it inherits.
#include "foundation/SwigRuntime.h"
#include "platform/script/Script.h"
#include "tavra/include/Color.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/swig/tavraluabindings.h"

#include "tests/tavra/swig/EngineScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using tavra::Color;
using tavra::GLESSprite2D;

// Drives one native sprite from Lua and checks the outcome on the C++ object itself. SetUp opens
// the engine module, publishes the member sprite as a not-owned global and starts counting its
// colour notifications. The tests then run chunks and compare the returned error text, or the
// globals left behind, with that same sprite. The sprite is destroyed before the base class closes
// the script state, which is sound because closing does not delete a not-owned value.
class SpriteBindingTest : public bindingtest::EngineScriptTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(luaopen_tavra(L), 1);
        Set("sprite", &sprite, GLESSprite2D::s_pvSwigType);
        sprite.GetColorProperty().OnValueChanged.Connect(this, &SpriteBindingTest::ColourChanged);
    }
    void TearDown() override
    {
        // Disconnected while all members still exist: the handler writes colourChanges, which is
        // destroyed before the sprite.
        sprite.GetColorProperty().OnValueChanged.Disconnect(this, &SpriteBindingTest::ColourChanged);
    }

    void ColourChanged(const Color &) { ++colourChanges; }

    GLESSprite2D sprite;
    int colourChanges = 0;
};

TEST_F(SpriteBindingTest, ColourIsAssignedThroughThePropertyAndReadAsOwnedCopies)
{
    ASSERT_EQ(Run("sprite:SetColor(Color(10, 20, 30))"), "");
    // Three components leave the alpha at 255, so this also checks the default for opaque colours.
    EXPECT_EQ(sprite.GetColor(), Color(10, 20, 30, 255));
    EXPECT_EQ(colourChanges, 1);
    ASSERT_EQ(Run("sprite:SetColor(Color(10, 20, 30))"), "");
    EXPECT_EQ(colourChanges, 1) << "an equal colour is not notified";
    ASSERT_EQ(Run("sprite.Color = Color(1, 2, 3, 4)"), "");
    EXPECT_EQ(sprite.GetColor(), Color(1, 2, 3, 4));
    EXPECT_EQ(colourChanges, 2);

    // The getter and the attribute each make a new Color, so a and b hold equal colours in
    // different objects. That is why swig_equals gives false below.
    ASSERT_EQ(Run("a = sprite:GetColor() b = sprite.Color"), "");
    for (const char *name : {"a", "b"}) {
        lodrin::swig::Value *value = Global(name);
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(value->owned);
        EXPECT_EQ(*static_cast<Color *>(value->object), Color(1, 2, 3, 4));
    }
    EXPECT_EQ(String("swig_equals(a, b)"), "false");
    EXPECT_EQ(String("swig_type(a)"), "tavra::Color *");

    // The colon call passes the sprite as argument 1, so the colour is argument 2. Assigning the
    // attribute reports the same number.
    EXPECT_EQ(Run("sprite:SetColor(Vector3())"), "Invalid argument 2");
    EXPECT_EQ(Run("sprite.Color = sprite"), "Invalid argument 2");
    EXPECT_EQ(sprite.GetColor(), Color(1, 2, 3, 4));
}

TEST_F(SpriteBindingTest, PropertyAttributesAreTheSpritesOwnProperties)
{
    ASSERT_EQ(Run("uv = sprite.TextureCoords size = sprite.Size"), "");
    lodrin::swig::Value *uv = Global("uv");
    lodrin::swig::Value *size = Global("size");
    ASSERT_NE(uv, nullptr);
    ASSERT_NE(size, nullptr);
    // Comparing addresses shows that the script got the sprite's property itself, not a copy,
    // which is also why the value is not owned.
    EXPECT_EQ(uv->object, &sprite.GetTextureCoords());
    EXPECT_EQ(size->object, &sprite.GetSize());
    EXPECT_FALSE(uv->owned);
    EXPECT_FALSE(size->owned);
    // Only a property of the same class is copied in.
    EXPECT_EQ(Run("sprite.TextureCoords = RectF(0, 0, 1, 1)"), "Invalid argument 2");
    EXPECT_EQ(Run("sprite.Size = Color()"), "Invalid argument 2");
}

TEST_F(SpriteBindingTest, SetTextureTakesExactlyOneSource)
{
    // Counting self, these calls pass one, three and no arguments; the overloads take two.
    for (const char *call : {"sprite:SetTexture()", "sprite:SetTexture('a.png', 2)", "sprite.SetTexture()"})
        EXPECT_EQ(Run(call), "No matching function for overloaded 'GLESSprite2D_SetTexture'") << call;
    // Anything that is neither an image nor a shared texture is a path; outside a
    // movie nothing resolves.
    EXPECT_EQ(String("sprite:SetTexture(5)"), "false");
    // The backslashes are halved twice, by C++ and then by Lua, so the path tried is
    // \nowhere\a.png.
    EXPECT_EQ(String("sprite:SetTexture('\\\\nowhere\\\\a.png')"), "false");
    EXPECT_EQ(String("sprite:IsTextureSet()"), "false");
    EXPECT_EQ(String("sprite:SetTextureRef('missing')"), "false");
    // Two arguments satisfy the overload count, so the failure comes from the receiver check.
    EXPECT_EQ(Run("local f = sprite.SetTexture f(Color(), 'a.png')"), "Invalid argument 1");
}

TEST_F(SpriteBindingTest, ScriptMadeSpritesAreNodes)
{
    ASSERT_EQ(Run("s = GLESSprite2D()"), "");
    lodrin::swig::Value *made = Global("s");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->owned);
    EXPECT_EQ(String("swig_type(s)"), "tavra::GLESSprite2D *");
    EXPECT_EQ(String("swig_type(s.onPress)"), "lodrin::detail::ILuaEvent *");
    EXPECT_EQ(String("s:GetFocusable()"), "false");
    EXPECT_EQ(String("s:IsTextureSet()"), "false");
    EXPECT_EQ(String("swig_equals(sprite, sprite)"), "true");
}

} // namespace
