// Sprites drawn through a 2D camera off screen (Xvfb in CI), read back pixel by pixel.
#include "tavra/include/GLESOrthographicCamera.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/SpriteTextureStage.h"
#include "tavra/include/Debug.h"
#include "tavra/include/Image.h"
#include "tavra/include/Movie.h"
#include "tavra/include/Scene.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/tavra/SpriteFixture.h"
#include "tests/support/MovieDocumentBuilders.h"
#include "tests/support/TraceCollector.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Asserted;

using testsupport::Property;
using testsupport::Children;
using testsupport::Object;

using lodrin::fixed;
using rendertest::At;
using rendertest::F;
using rendertest::kBlack;
using rendertest::kBlue;
using rendertest::kGreen;
using rendertest::kRed;
using rendertest::Near;
using rendertest::MakeSprite;
using rendertest::MakeTexture;
using rendertest::Rgb;
using rendertest::Scene;
using rendertest::WriteSolidPng;
using tavra::Color;
using tavra::GLESOrthographicCamera;
using tavra::GLESSprite2D;
using tavra::RectF;
using tavra::Size;
using tavra::Vector3;

// A 2 x 2 RGBA texture, top row first: red, green / blue, white.
tavra::SPTextureResource MakeQuadrantTexture()
{
    // Four texels of four bytes each, 16 in all. With nearest sampling, u below 0.5 gives the left
    // column and v below 0.5 the first row, so a sprite stretched over the texture shows four flat
    // quarters.
    return MakeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
}

// One opaque texel gives the same colour at every coordinate, so tests with this texture don't
// depend on the UV. MakeTexture calls GL, so a context must be current.
tavra::SPTextureResource MakeSolidTexture(GLubyte r, GLubyte g, GLubyte b) { return MakeTexture(1, 1, {r, g, b, 255}); }

// A texture stage as the texture asset sets one up: its texture replaces the
// colour on its own unit.
class TestStage : public tavra::SpriteTextureStage {
public:
    explicit TestStage(tavra::SPTextureResource texture) : m_texture(std::move(texture))
    {
        AddType(u"GLESTexture");
        SetTypeName(u"GLESTexture");
    }

    // The call is recorded before the visibility check, so a test can tell a stage that was
    // offered a unit but stayed hidden from one the sprite never called.
    void Apply(tavra::RenderContext *, int unit) override
    {
        ++applied;
        lastUnit = unit;
        if (!IsApplied())
            return;
        // GL ES 1 keeps two unit selectors. The client one governs the coordinate array calls, the
        // server one the enable, bind and environment calls below, so both must point at this
        // unit. Neither is set back here; the sprite is expected to do that after drawing.
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // GL stores the address, not the values, and reads the array only at the draw call. The
        // coordinates must therefore outlive this method, which is why they are static.
        glTexCoordPointer(2, GL_FIXED, 0, kCoords);
        glActiveTexture(GL_TEXTURE0 + unit);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_texture->GetName());
        // With an RGBA texture, GL_REPLACE discards the incoming colour, so the stage's texel is
        // what reaches the screen whatever the sprite's "Color" is.
        glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }

    // Both conditions are needed: a visible stage without a texture would otherwise dereference a
    // null pointer in Apply.
    bool IsApplied() const override { return m_texture && GetVisible(); }

    // Counts every call of Apply, including those that return early because the stage is hidden.
    int applied = 0;
    // Stays -1 until the first Apply, which no real unit number can equal.
    int lastUnit = -1;

private:
    // u and v per corner in the order of the sprite's own vertex arrays: top left, bottom left,
    // top right, bottom right. 0x10000 is 1.0 in 16.16.
    static constexpr GLfixed kCoords[8] = {0, 0, 0, 0x10000, 0x10000, 0, 0x10000, 0x10000};
    tavra::SPTextureResource m_texture;
};

using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentValue;




// ---------------------------------------------------------------------------
// Without drawing

TEST(GLESSprite2D, RegistersItsPropertiesAndTypes)
{
    GLESSprite2D sprite;
    EXPECT_TRUE(sprite.TypeOf(u"GLESSprite2D"));
    EXPECT_TRUE(sprite.TypeOf(u"Node"));
    EXPECT_EQ(std::u16string(sprite.GetTypeName()), u"GLESSprite2D");
    tavra::PropertyList *properties = sprite.GetPropertyList();
    // Holds addresses, not values: the list has to lead to the sprite's own property objects, so
    // that a value set by name is the one the accessor reads.
    const std::pair<const char16_t *, tavra::PropertyBase *> expected[] = {
        {u"Texture Path", &sprite.GetTexturePath()},     {u"UV", &sprite.GetTextureCoords()},
        {u"Size", &sprite.GetSize()},                    {u"Color", &sprite.GetColorProperty()},
        {u"Depth Write", &sprite.GetDepthWrite()},       {u"Cull Face", &sprite.GetCullFace()},
        {u"Source Blend Factor", &sprite.GetSourceBlendFactor()},
        {u"Dest Blend Factor", &sprite.GetDestBlendFactor()},
    };
    for (const auto &[name, property] : expected) {
        // The message takes three characters because the shortest name, "UV", has just two and its
        // terminator.
        EXPECT_EQ(properties->Find(NameHash(name)), property) << std::string(name, name + 3);
        EXPECT_FALSE(property->IsAnimatable());
    }
    EXPECT_EQ(sprite.GetTextureCoords().Get(), RectF(fixed(), fixed(), fixed::One(), fixed::One()));
    EXPECT_EQ(sprite.GetSize().Get(), Size(fixed::FromInt(100), fixed::FromInt(100)));
    EXPECT_EQ(sprite.GetColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(sprite.GetDepthWrite().Get(), 0);
    EXPECT_EQ(sprite.GetCullFace().Get(), 0);
    // The default pair is ordinary alpha blending: source times alpha plus destination times one
    // minus alpha.
    EXPECT_EQ(sprite.GetSourceBlendFactor().Get(), GL_SRC_ALPHA);
    EXPECT_EQ(sprite.GetDestBlendFactor().Get(), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(sprite.IsTextureSet());
}

// The depth, cull and blend settings are made when first named, as are the node's
// extras: a name asked of the list first (as a document or a script asks) finds
// the same property the accessor gives, whichever is named first.
TEST(GLESSprite2D, SettingsMadeWhenFirstNamedAreTheAccessorsOwn)
{
    using Accessor = tavra::PropertyBase &(*)(GLESSprite2D &);
    // Each lambda turns its accessor's result into a PropertyBase reference, so accessors of
    // whatever property type fit one table. The lambdas capture nothing and so convert to the
    // plain function pointer.
    const struct {
        const char16_t *name;
        Accessor accessor;
    } cases[] = {
        {u"Depth Write",
         [](GLESSprite2D &s) -> tavra::PropertyBase & {
             return s.GetDepthWrite();
         }},
        {u"Cull Face",
         [](GLESSprite2D &s) -> tavra::PropertyBase & {
             return s.GetCullFace();
         }},
        {u"Source Blend Factor",
         [](GLESSprite2D &s) -> tavra::PropertyBase & {
             return s.GetSourceBlendFactor();
         }},
        {u"Dest Blend Factor",
         [](GLESSprite2D &s) -> tavra::PropertyBase & {
             return s.GetDestBlendFactor();
         }},
        {u"Rotation",
         [](GLESSprite2D &s) -> tavra::PropertyBase & {
             return s.GetRotation();
         }},
        {u"Center",
         [](GLESSprite2D &s) -> tavra::PropertyBase & {
             return s.GetCenter();
         }},
    };
    // A new sprite for each name put first, since a setting once made stays made. Six names, each
    // followed by all six, cover every ordered pair, including a repeated lookup of the same name.
    for (const auto &first : cases) {
        GLESSprite2D sprite;
        // The lookup has to come before the accessor below; the other way round, the accessor
        // would make the property and the lookup from an unmade state would go untested.
        tavra::PropertyBase *found = sprite.GetPropertyList()->Find(NameHash(first.name));
        ASSERT_NE(found, nullptr) << std::string(first.name, first.name + 4);
        EXPECT_EQ(found, &first.accessor(sprite));
        // Every other one after it, by name and then by accessor.
        for (const auto &other : cases) {
            EXPECT_EQ(sprite.GetPropertyList()->Find(NameHash(other.name)), &other.accessor(sprite))
                << std::string(first.name, first.name + 4) << " then " << std::string(other.name, other.name + 4);
        }
        EXPECT_EQ(sprite.GetPropertyList()->Find(NameHash(u"Size")), &sprite.GetSize());
        // Making settings on demand must not extend to unknown names: these give null, not a new
        // property.
        EXPECT_EQ(sprite.GetPropertyList()->Find(NameHash(u"No Such Setting")), nullptr);
    }
}

TEST(GLESSprite2D, EnumPropertiesKnowTheirGlNames)
{
    GLESSprite2D sprite;
    // The property is held by reference, so the lookups run on the sprite's own tables.
    struct Case {
        tavra::EnumProperty &property;
        const char16_t *name;
        int value;
    } const cases[] = {
        {sprite.GetDepthWrite(), u"Disabled", 0},
        {sprite.GetDepthWrite(), u"Less Equal", GL_LEQUAL},
        {sprite.GetDepthWrite(), u"Always", GL_ALWAYS},
        {sprite.GetCullFace(), u"Font And Back", GL_FRONT_AND_BACK},
        {sprite.GetCullFace(), u"Back", GL_BACK},
        {sprite.GetSourceBlendFactor(), u"Source Alpha Saturate", GL_SRC_ALPHA_SATURATE},
        {sprite.GetSourceBlendFactor(), u"One Minus Destination Color", GL_ONE_MINUS_DST_COLOR},
        {sprite.GetDestBlendFactor(), u"One Minus Destination Alpha", GL_ONE_MINUS_DST_ALPHA},
        {sprite.GetDestBlendFactor(), u"Zero", 0},
    };
    for (const Case &c : cases) {
        // No case expects -1, so a lookup that returned true without writing the value would be
        // noticed, even for the names that stand for 0.
        int value = -1;
        EXPECT_TRUE(c.property.GetNamedValue(c.name, value));
        EXPECT_EQ(value, c.value);
    }
    int value = 0;
    // A name that isn't in the property's table is reported by a false result. The tables differ
    // between properties, so a name has to be looked up in the one it belongs to.
    EXPECT_FALSE(sprite.GetSourceBlendFactor().GetNamedValue(u"Destination Alpha", value));
    EXPECT_FALSE(sprite.GetCullFace().GetNamedValue(u"Front And Back", value));
}

// A sprite's arrays before its first load are those its default size, UV and
// colour give once it loads.
TEST(GLESSprite2D, ArraysBeforeTheFirstLoadAreThoseOfTheDefaults)
{
    // Never attached to a scene, so its arrays can come only from what the accessors make on
    // request.
    GLESSprite2D fresh;
    Scene scene;
    auto *loaded = new GLESSprite2D;
    scene.Attach(loaded);
    scene.Update();
    // Without this stop, a scene that failed to load the sprite would leave two unloaded sprites
    // that compare equal and prove nothing.
    ASSERT_TRUE(loaded->IsLoaded());
    // Four vertices with x, y and z make 12 numbers; the texture coordinates take 2 per vertex,
    // the colours 4.
    EXPECT_TRUE(std::equal(fresh.GetPositions(), fresh.GetPositions() + 12, loaded->GetPositions()));
    EXPECT_TRUE(std::equal(fresh.GetTexCoords(), fresh.GetTexCoords() + 8, loaded->GetTexCoords()));
    EXPECT_TRUE(std::equal(fresh.GetColors(), fresh.GetColors() + 16, loaded->GetColors()));
    // Index 6 is x of the third vertex, the top right corner, which equals the width: 100 units,
    // or 100 << 16 raw.
    EXPECT_EQ(fresh.GetPositions()[6], fresh.GetSize().Get().width.Raw());
}

TEST(GLESSprite2D, BoundsAndVertexArraysFollowSizeUvAndColor)
{
    Scene scene;
    auto *owned = new GLESSprite2D;
    GLESSprite2D &sprite = *owned;
    scene.Attach(owned);
    // Set before the first update, so the values reach the arrays through loading and not through
    // a change handler.
    sprite.GetSize() = Size(F(30), F(20));
    sprite.GetTextureCoords() = RectF(F(0.25), F(0), F(0.5), F(1));
    sprite.SetColor(Color(255, 128, 0, 7));
    scene.Update();  // loads: the arrays are computed
    RectF bounds;
    sprite.GetBounds(bounds);
    // Scene y grows upwards while a sprite hangs below its origin, so a height of 20 puts the
    // lower edge at y -20.
    EXPECT_EQ(bounds, RectF(F(0), F(0), F(30), F(-20)));
    // The corners come in the order of the vertex arrays: down the left side, then down the right.
    Vector3 corners[4];
    sprite.GetBounds(corners);
    EXPECT_EQ(corners[0], At(0, 0));
    EXPECT_EQ(corners[1], At(0, -20));
    EXPECT_EQ(corners[2], At(30, 0));
    EXPECT_EQ(corners[3], At(30, -20));

    // x, y and z for each corner as raw 16.16 numbers, so 30 units read 30 << 16.
    const GLfixed positions[12] = {0, 0, 0, 0, -20 << 16, 0, 30 << 16, 0, 0, 30 << 16, -20 << 16, 0};
    EXPECT_TRUE(std::equal(positions, positions + 12, sprite.GetPositions()));
    // Right u and bottom v, not extents.
    const GLfixed uv[8] = {0x4000, 0, 0x4000, 0x10000, 0x8000, 0, 0x8000, 0x10000};
    EXPECT_TRUE(std::equal(uv, uv + 8, sprite.GetTexCoords()));
    // A colour byte is scaled by 257, which carries 255 to 65535 and 128 to 32896. The fourth
    // component isn't compared here; what alpha does is tested by drawing, in
    // TheColoursAlphaIsIgnoredAndOpacityFades.
    for (int vertex = 0; vertex < 4; ++vertex) {
        EXPECT_EQ(sprite.GetColors()[4 * vertex], 65535);
        EXPECT_EQ(sprite.GetColors()[4 * vertex + 1], 128 * 257);
        EXPECT_EQ(sprite.GetColors()[4 * vertex + 2], 0);
    }

    // While loaded, changes recompute the arrays.
    sprite.GetSize() = Size(F(8), F(4));
    // Index 4 is y of the bottom left corner. No scene update lies between the assignment and this
    // read, so the recomputation must happen within the assignment.
    EXPECT_EQ(sprite.GetPositions()[4], -4 << 16);
    EXPECT_EQ(sprite.GetPositions()[6], 8 << 16);
    sprite.SetColor(Color(0, 0, 1, 0));
    EXPECT_EQ(sprite.GetColors()[2], 257);
}

// The arrays are made at first need; pointers to them stay good while the
// sprite loads, changes and loads again.
TEST(GLESSprite2D, ArrayPointersStayValidForTheSpritesLife)
{
    Scene scene;
    auto *sprite = new GLESSprite2D;
    scene.Attach(sprite);
    // Taken before the first update, so these pointers have to survive the load as well as the
    // later changes.
    const GLfixed *positions = sprite->GetPositions();
    const GLfixed *uv = sprite->GetTexCoords();
    const GLfixed *colors = sprite->GetColors();
    scene.Update();
    ASSERT_TRUE(sprite->IsLoaded());
    sprite->GetSize() = Size(F(8), F(4));
    sprite->SetColor(Color(0, 0, 1, 0));
    sprite->GetTextureCoords() = RectF(F(0.25), F(0), F(0.5), F(1));
    EXPECT_EQ(sprite->GetPositions(), positions);
    EXPECT_EQ(sprite->GetTexCoords(), uv);
    EXPECT_EQ(sprite->GetColors(), colors);
    // Equal addresses alone wouldn't show that the arrays are current, so the new values are read
    // through the old pointers: width 8, blue 1 scaled to 257, and right-hand u 0.5 as 0x8000.
    EXPECT_EQ(positions[6], 8 << 16);
    EXPECT_EQ(colors[2], 257);
    EXPECT_EQ(uv[4], 0x8000);
}

TEST(GLESSprite2D, EachSpriteMayExtendItsOwnNameTables)
{
    GLESSprite2D extended, plain;
    extended.GetSourceBlendFactor().AddNamedValue(u"Custom", 7);
    // "Back" is already a known name: adding it again overrides its value for this sprite, 5 in
    // place of GL_BACK, while "Front" beside it stays as it was.
    extended.GetCullFace().AddNamedValue(u"Back", 5);
    struct Case {
        GLESSprite2D &sprite;
        tavra::EnumProperty &(GLESSprite2D::*property)();
        const char16_t *name;
        bool found;
        int value;
    } const cases[] = {
        {extended, &GLESSprite2D::GetSourceBlendFactor, u"Custom", true, 7},
        {extended, &GLESSprite2D::GetSourceBlendFactor, u"Source Alpha", true, GL_SRC_ALPHA},
        {extended, &GLESSprite2D::GetCullFace, u"Back", true, 5},
        {extended, &GLESSprite2D::GetCullFace, u"Front", true, GL_FRONT},
        {plain, &GLESSprite2D::GetSourceBlendFactor, u"Custom", false, 0},
        {plain, &GLESSprite2D::GetCullFace, u"Back", true, GL_BACK},
    };
    for (const Case &c : cases) {
        // Starts at 0, the value expected where the name isn't found, so a failed lookup must not
        // leave some other number behind.
        int value = 0;
        EXPECT_EQ((c.sprite.*c.property)().GetNamedValue(c.name, value), c.found) << std::string(c.name, c.name + 4);
        EXPECT_EQ(value, c.value) << std::string(c.name, c.name + 4);
    }
}

// The sprite's own follow-up of a change keeps its place among the handlers:
// behind those connected before it loaded, ahead of those connected later.
TEST(GLESSprite2D, HandlersConnectedBeforeLoadingRunBeforeTheSpritesFollowUp)
{
    struct Seen {
        GLESSprite2D *sprite;
        GLfixed width = -1;
        // Records the width held by the vertex array at the moment the handler runs. The old width
        // means the sprite hasn't yet recomputed its arrays, the new one that it has.
        void Fired(const Size &) { width = sprite->GetPositions()[6]; }
    };
    struct Case {
        const char *what;
        bool beforeLoading;
        GLfixed widthSeen;
    } const cases[] = {
        {"connected before loading", true, 100 << 16},
        {"connected after loading", false, 8 << 16},
    };
    for (const Case &c : cases) {
        Scene scene;
        auto *sprite = new GLESSprite2D;
        scene.Attach(sprite);
        Seen seen{sprite};
        if (c.beforeLoading)
            sprite->GetSize().OnValueChanged.Connect(&seen, &Seen::Fired);
        // Loading happens here and is the dividing line: the sprite connects its own handler
        // during it, so the two Connect calls around this line land before and behind that
        // handler.
        scene.Update();
        if (!c.beforeLoading)
            sprite->GetSize().OnValueChanged.Connect(&seen, &Seen::Fired);
        // Changes the width from the default 100 to 8. An early handler still sees 100 << 16, a
        // late one sees 8 << 16.
        sprite->GetSize() = Size(F(8), F(4));
        EXPECT_EQ(seen.width, c.widthSeen) << c.what;
        // Whichever order the handlers ran in, the array must hold the new width once the
        // assignment is over.
        EXPECT_EQ(sprite->GetPositions()[6], 8 << 16) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Drawn under the default 2D camera: scene x 0..480, y 0..-640 on 480 x 640 pixels

class SpriteRender : public rendertest::TracedStageFixture {
protected:
    // Inside and just outside each edge of the pixel rectangle.
    void ExpectRectangle(int x, int y, int w, int h, Rgb inside)
    {
        // The rectangle is half open: with x 10 and w 100 the last column inside is 109 and the
        // first outside is 110. Checking both sides of each edge catches a shift of a single
        // pixel.
        EXPECT_EQ(Pixel(x, y), inside) << "top left";
        EXPECT_EQ(Pixel(x + w - 1, y + h - 1), inside) << "bottom right";
        EXPECT_EQ(Pixel(x + w / 2, y + h / 2), inside) << "centre";
        EXPECT_EQ(Pixel(x - 1, y + h / 2), kBlack) << "left of it";
        EXPECT_EQ(Pixel(x + w, y + h / 2), kBlack) << "right of it";
        EXPECT_EQ(Pixel(x + w / 2, y - 1), kBlack) << "above it";
        EXPECT_EQ(Pixel(x + w / 2, y + h), kBlack) << "below it";
    }
};

TEST_F(SpriteRender, HangsFromItsOriginToTheRightAndDownwards)
{
    Scene scene;
    // One scene unit is one pixel, and scene y -20 is pixel row 20. The small odd size of 7 by 9
    // would show an edge that is rounded the wrong way.
    Build(scene, {MakeSprite(Color(255, 0, 0, 255), 10, -20, 100, 50), MakeSprite(Color(0, 0, 255, 255), 300, -40, 7, 9)});
    Frame(scene);
    ExpectRectangle(10, 20, 100, 50, kRed);
    ExpectRectangle(300, 40, 7, 9, kBlue);
}

TEST_F(SpriteRender, DefaultSizeCoversAHundredUnits)
{
    Scene scene;
    auto *sprite = new GLESSprite2D;
    sprite->SetColor(Color(0, 255, 0, 255));
    Build(scene, {sprite});
    Frame(scene);
    ExpectRectangle(0, 0, 100, 100, kGreen);
}

TEST_F(SpriteRender, TheColoursAlphaIsIgnoredAndOpacityFades)
{
    Scene scene;
    // Alpha is 0, yet the sprite must come out fully red, because only "Opacity" controls fading.
    GLESSprite2D *opaque = MakeSprite(Color(255, 0, 0, 0), 0, 0, 50, 50);
    GLESSprite2D *half = MakeSprite(Color(0, 255, 0, 255), 100, 0, 50, 50);
    // Opacity is a percentage: 50 blends half of the green over black, about 128. The comparison
    // uses Near because the exact rounding is left to the GL implementation.
    half->GetOpacity() = fixed::FromInt(50);
    GLESSprite2D *hidden = MakeSprite(Color(0, 0, 255, 255), 200, 0, 50, 50);
    hidden->GetOpacity() = fixed();
    Build(scene, {opaque, half, hidden});
    Frame(scene);
    EXPECT_EQ(Pixel(25, 25), kRed);
    EXPECT_TRUE(Near(Pixel(125, 25), Rgb{0, 128, 0})) << Pixel(125, 25);
    EXPECT_EQ(Pixel(225, 25), kBlack);
}

TEST_F(SpriteRender, ASpriteAtZeroOpacityLeavesTheGlStateAlone)
{
    Scene scene;
    GLESSprite2D *sprite = MakeSprite(Color(255, 0, 0, 255), 0, 0, 50, 50);
    sprite->GetOpacity() = fixed();
    Build(scene, {sprite});
    // Loads the sprite first, so that the Render call below is the only engine code to run between
    // setting the state and reading it back.
    scene.Update();
    // Each of these states differs from what drawing this sprite would need: the texture matrix
    // selected, blending off, and culling on although "Cull Face" is 0. A sprite that set up its
    // state before checking opacity would change at least one.
    glMatrixMode(GL_TEXTURE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    // Called on the sprite directly, not through Frame, so no camera or stage code can touch the
    // state.
    sprite->Render(&m_context);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_TEXTURE);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    // Puts back the matrix mode and culling that the test itself changed.
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_CULL_FACE);
}

TEST_F(SpriteRender, BlendFactorsAreHonoured)
{
    Scene scene;
    GLESSprite2D *below = MakeSprite(Color(255, 0, 0, 255), 0, 0, 100, 100);
    GLESSprite2D *added = MakeSprite(Color(0, 255, 0, 255), 50, 0, 100, 100);
    // Factors of one on both sides add the colours: green over red gives yellow in columns 50 to
    // 99, while from 100 on green is added to black and stays green.
    added->GetSourceBlendFactor() = 1;  // "One"
    added->GetDestBlendFactor() = 1;    // "One"
    GLESSprite2D *ignoring = MakeSprite(Color(0, 0, 255, 255), 50, -200, 100, 100);
    // Source times zero plus destination times one leaves the picture as it is, so red stays red
    // and the bare background stays black.
    ignoring->GetSourceBlendFactor() = 0;  // "Zero": the sprite adds nothing
    ignoring->GetDestBlendFactor() = 1;
    GLESSprite2D *underIgnoring = MakeSprite(Color(255, 0, 0, 255), 0, -200, 100, 100);
    // Attach order is drawing order, and both pairs rely on it: the blending sprite must come
    // after the one it covers.
    Build(scene, {below, added, underIgnoring, ignoring});
    Frame(scene);
    EXPECT_EQ(Pixel(25, 50), kRed);
    EXPECT_EQ(Pixel(75, 50), (Rgb{255, 255, 0}));
    EXPECT_EQ(Pixel(125, 50), kGreen);
    EXPECT_EQ(Pixel(75, 250), kRed);
    EXPECT_EQ(Pixel(125, 250), kBlack);
}

TEST_F(SpriteRender, DepthTestKeepsTheNearerSprite)
{
    // The default view maps larger scene z to nearer depths: z 0.5 is in front of z 0.
    struct Case {
        // With 0 the test is off and the sprite drawn later, the farther green one, wins the
        // overlap. With GL_LESS the red one has already stored a nearer depth, so green fails
        // there but passes over the cleared buffer beside it. GL_NEVER rejects both.
        int function;
        Rgb overlap;
        Rgb fartherAlone;
    } const cases[] = {{0, kGreen, kGreen}, {GL_LESS, kRed, kGreen}, {GL_NEVER, kBlack, kBlack}};
    for (const Case &c : cases) {
        Scene scene;
        GLESSprite2D *nearer = MakeSprite(Color(255, 0, 0, 255), 0, 0, 100, 100);
        nearer->GetPosition() = At(0, 0, 0.5);
        GLESSprite2D *farther = MakeSprite(Color(0, 255, 0, 255), 50, 0, 100, 100);
        nearer->GetDepthWrite() = c.function;
        farther->GetDepthWrite() = c.function;
        // The nearer sprite is drawn first on purpose: in the opposite order it would win the
        // overlap even without a depth test.
        Build(scene, {nearer, farther});
        Frame(scene);
        EXPECT_EQ(Pixel(75, 50), c.overlap) << "depth function " << c.function;
        EXPECT_EQ(Pixel(125, 50), c.fartherAlone) << "depth function " << c.function;
    }
    // The last case leaves a depth function in use, so the test is switched off for whatever draws
    // next.
    glDisable(GL_DEPTH_TEST);
}

TEST_F(SpriteRender, CullFaceTakesTheQuadAsFrontFacing)
{
    // The corners run top left, bottom left, top right, which is counter-clockwise with y upwards
    // and so front facing by GL's default. Culling back faces keeps the quad; culling front faces
    // or both removes it.
    for (const auto &[mode, drawn] : {std::pair{0, true}, {GL_BACK, true}, {GL_FRONT, false}, {GL_FRONT_AND_BACK, false}}) {
        Scene scene;
        GLESSprite2D *sprite = MakeSprite(Color(255, 0, 0, 255), 0, 0, 50, 50);
        sprite->GetCullFace() = mode;
        Build(scene, {sprite});
        Frame(scene);
        EXPECT_EQ(Pixel(25, 25), drawn ? kRed : kBlack) << "cull mode " << mode;
    }
    glDisable(GL_CULL_FACE);
}

TEST_F(SpriteRender, TextureIsTintedAndMappedThroughUv)
{
    const tavra::SPTextureResource texture = MakeQuadrantTexture();
    Scene scene;
    GLESSprite2D *whole = MakeSprite(Color(255, 255, 255, 255), 0, 0, 100, 100);
    whole->SetTexture(texture);
    GLESSprite2D *quarter = MakeSprite(Color(255, 255, 255, 255), 200, 0, 100, 100);
    quarter->SetTexture(texture);
    // Half of each axis covers just the red texel. Even at pixel 295, near the right edge, u is
    // about 0.48 and still falls in the left column.
    quarter->GetTextureCoords() = RectF(F(0), F(0), F(0.5), F(0.5));
    // Cyan multiplies each texel by (0, 1, 1): red turns black, green stays green and white turns
    // cyan.
    GLESSprite2D *tinted = MakeSprite(Color(0, 255, 255, 255), 0, -200, 100, 100);
    tinted->SetTexture(texture);
    Build(scene, {whole, quarter, tinted});
    EXPECT_TRUE(whole->IsTextureSet());
    Frame(scene);
    // The texture's first row is at the top (v = 0).
    EXPECT_EQ(Pixel(25, 25), kRed);
    EXPECT_EQ(Pixel(75, 25), kGreen);
    EXPECT_EQ(Pixel(25, 75), kBlue);
    EXPECT_EQ(Pixel(75, 75), (Rgb{255, 255, 255}));
    // "UV" (0, 0, 0.5, 0.5): the top-left quarter fills the sprite.
    EXPECT_EQ(Pixel(205, 5), kRed);
    EXPECT_EQ(Pixel(295, 95), kRed);
    // Modulated by "Color".
    EXPECT_EQ(Pixel(25, 225), kBlack);
    EXPECT_EQ(Pixel(75, 225), kGreen);
    EXPECT_EQ(Pixel(75, 275), (Rgb{0, 255, 255}));
}

TEST_F(SpriteRender, AnOwnTextureWinsOverTextureStages)
{
    Scene scene;
    GLESSprite2D *sprite = MakeSprite(Color(255, 255, 255, 255), 0, 0, 50, 50);
    auto *stage = new TestStage(MakeSolidTexture(0, 0, 255));
    // Attaching the stage as a child is enough for the sprite to list it among its texture stages.
    sprite->Attach(stage);
    sprite->SetTexture(MakeSolidTexture(0, 255, 0));
    Build(scene, {sprite});
    // Shows that the stage was really registered, so the zero count at the end means it was passed
    // over and not that it was missing.
    EXPECT_EQ(sprite->GetTextureStages().size(), 1u);
    Frame(scene);
    EXPECT_EQ(Pixel(25, 25), kGreen);
    // The stage isn't merely painted over: a sprite with its own texture never calls Apply on it.
    EXPECT_EQ(stage->applied, 0);
}

TEST_F(SpriteRender, TextureStagesUseTheirOwnUnitsAndHandUnitZeroBack)
{
    Scene scene;
    // Two stages: the first hidden, so the second still uses unit 1.
    GLESSprite2D *staged = MakeSprite(Color(255, 255, 255, 255), 0, 0, 50, 50);
    auto *hiddenStage = new TestStage(MakeSolidTexture(255, 0, 0));
    // A hidden stage keeps its place in the numbering: units follow a stage's position among the
    // stages, not how many are visible.
    hiddenStage->SetVisible(false);
    auto *blueStage = new TestStage(MakeSolidTexture(0, 0, 255));
    staged->Attach(hiddenStage);
    staged->Attach(blueStage);
    // Then a sprite with its own texture, one with a single stage, and a plain one:
    // each must find the units as the GL state every drawable assumes.
    GLESSprite2D *textured = MakeSprite(Color(255, 255, 255, 255), 100, 0, 50, 50);
    // If unit 1 were still enabled from the staged sprite, its blue texel would replace this green
    // one.
    textured->SetTexture(MakeSolidTexture(0, 255, 0));
    GLESSprite2D *oneStage = MakeSprite(Color(255, 255, 255, 255), 200, 0, 50, 50);
    oneStage->Attach(new TestStage(MakeSolidTexture(255, 0, 255)));
    // Without any texture, this sprite would show a unit left enabled by those before it, as its
    // red would be replaced or tinted.
    GLESSprite2D *plain = MakeSprite(Color(255, 0, 0, 255), 300, 0, 50, 50);
    Build(scene, {staged, textured, oneStage, plain});

    Frame(scene);
    EXPECT_EQ(blueStage->lastUnit, 1);
    // Apply was called on the hidden stage too, with unit 0; otherwise this would still be -1.
    EXPECT_EQ(hiddenStage->lastUnit, 0);
    EXPECT_EQ(Pixel(25, 25), kBlue);
    EXPECT_EQ(Pixel(125, 25), kGreen);
    EXPECT_EQ(Pixel(225, 25), (Rgb{255, 0, 255}));
    EXPECT_EQ(Pixel(325, 25), kRed);
    GLint unit = 0;
    // The server and client selectors are separate state, so each is checked for its return to
    // unit 0.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
    // Searches the collected traces for the engine's own GL error assertion, which would have been
    // raised while the frame was drawn.
    EXPECT_FALSE(Asserted(u"glGetError() == GL_NO_ERROR"));
}

TEST_F(SpriteRender, AMissingTextureFileDrawsUntexturedAndAsserts)
{
    Scene scene;
    GLESSprite2D *sprite = MakeSprite(Color(0, 255, 255, 255), 0, 0, 50, 50);
    // Only sets the path; the file is looked for when the sprite loads during the first frame, and
    // that is where the assertion comes from.
    sprite->GetTexturePath() = Bstrlib::BString(u"\\nowhere\\missing.png");
    Build(scene, {sprite});
    Frame(scene);
    EXPECT_TRUE(Asserted(u"loaded"));
    EXPECT_FALSE(sprite->IsTextureSet());
    EXPECT_EQ(Pixel(25, 25), (Rgb{0, 255, 255}));

    // A later texture, then a path that fails, leaves it untextured again.
    sprite->SetTexture(MakeSolidTexture(0, 255, 0));
    Frame(scene);
    EXPECT_EQ(Pixel(25, 25), kGreen);
    // On a loaded sprite a new path takes effect at once, so the green texture is already gone
    // before the next frame.
    sprite->GetTexturePath() = Bstrlib::BString(u"\\nowhere\\other.png");
    EXPECT_FALSE(sprite->IsTextureSet());
    Frame(scene);
    EXPECT_EQ(Pixel(25, 25), (Rgb{0, 255, 255}));
}

TEST_F(SpriteRender, TexturesResolveAgainstTheMoviesFolder)
{
    // The folder has two spellings of its location: a host path for writing files and an engine
    // path for loading the movie from it.
    testsupport::MovieDocumentFolder folder;
    WriteSolidPng(folder.HostPath("green.png"), 0, 255, 0);
    WriteSolidPng(folder.HostPath("blue.png"), 0, 0, 255);
    MovieDocumentNode movieNode(u"Movie");
    movieNode.Child(MovieDocumentNode(u"LibraryManager"));
    movieNode.Child(Property(u"Platform", u"GLESPlatform"));
    movieNode.Child(Property(u"Dimensions", Size(fixed::FromInt(480), fixed::FromInt(640))));
    movieNode.Child(std::move(MovieDocumentNode(u"Scene")
                                  .Child(Property(u"Instance Name", u"main"))
                                  .Child(Children({Object(u"2D Camera", {Children({Object(
                                      u"GLESSprite2D", {Property(u"Texture Path", u"green.png"),
                                                        Property(u"Size", Size(F(50), F(50)))})})})}))));
    testsupport::MovieDocumentWriter::WriteFile(folder.HostPath("page.tavra"),
                                               testsupport::MovieDocumentWriter::Write(movieNode));
    tavra::Movie movie;
    // The movie's own path is what gives relative texture names their folder, so "green.png" is
    // found beside "page.tavra".
    ASSERT_TRUE(movie.Load(folder.EnginePath(u"page.tavra").c_str(), u"en-US"));
    tavra::Scene *page = movie.GetActiveScene();
    ASSERT_NE(page, nullptr);
    // The shape of the tree is confirmed level by level, so the indexing and the cast below can't
    // run past an empty list.
    ASSERT_EQ(page->GetNodes().size(), 1u);
    ASSERT_TRUE(page->GetNodes()[0]->TypeOf(u"2D Camera"));
    ASSERT_EQ(page->GetNodes()[0]->GetChildren().size(), 1u);
    auto *sprite = dynamic_cast<GLESSprite2D *>(page->GetNodes()[0]->GetChildren()[0]);
    ASSERT_NE(sprite, nullptr);

    // The page belongs to the movie, so the steps of a frame are done by hand: update first, which
    // loads the sprite and its texture, then begin the scene, render, and wait for GL to finish
    // before pixels are read.
    auto draw = [&] {
        tavra::UpdateContext context;
        page->Update(context);
        m_stage->BeginScene(&m_context);
        page->Render(&m_context);
        glFinish();
    };
    draw();
    EXPECT_TRUE(sprite->IsTextureSet());
    EXPECT_EQ(Pixel(25, 25), kGreen);
    // The sprite is 50 units wide, so column 55 lies outside it and shows the background.
    EXPECT_EQ(Pixel(55, 25), kBlack);

    // A name given after loading resolves against the same folder as one from the document.
    EXPECT_TRUE(sprite->SetTexture(Bstrlib::BString(u"blue.png")));
    draw();
    EXPECT_EQ(Pixel(25, 25), kBlue);
    // Must come before the failing call below: traces pile up over the whole test, so afterwards
    // the assertion would be found.
    EXPECT_FALSE(Asserted(u"bLoaded"));
    EXPECT_FALSE(sprite->SetTexture(Bstrlib::BString(u"absent.png")));
    EXPECT_TRUE(Asserted(u"bLoaded"));
    // The failed load also drops the blue texture set before it; the sprite doesn't keep its last
    // good one.
    EXPECT_FALSE(sprite->IsTextureSet());
}

TEST_F(SpriteRender, SetTextureNeedsAMovieToResolveAgainst)
{
    // Belongs to no scene and hence no movie, so a relative name has no folder to start from.
    GLESSprite2D sprite;
    EXPECT_FALSE(sprite.SetTexture(Bstrlib::BString(u"picture.png")));
    // The cast picks the overload that takes an image, since a bare nullptr doesn't say which
    // pointer type is meant. A null image is refused with false.
    EXPECT_FALSE(sprite.SetTexture(static_cast<tavra::Image *>(nullptr)));
    EXPECT_FALSE(sprite.IsTextureSet());
}

} // namespace
