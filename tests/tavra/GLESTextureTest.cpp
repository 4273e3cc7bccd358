// Texture stages: their properties and value tables, their texture's life, and
// the texture environment and combiners they set up, drawn off screen (Xvfb in CI).
#include "tavra/include/Debug.h"
#include "tavra/include/GLESOrthographicCamera.h"
#include "tavra/include/GLESPlatform.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/GLESTexture.h"
#include "tavra/include/Image.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/ResourceCache.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/tavra/SpriteFixture.h"
#include "tests/support/TraceCollector.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Asserted;

using lodrin::fixed;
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
using tavra::GLESSprite2D;
using tavra::GLESTexture;
using tavra::RectF;
using tavra::Size;

// One texel, fully opaque, so whatever texture coordinates a sprite uses it samples the same
// colour, and a pixel check depends only on how that colour is combined.
tavra::SPTextureResource Solid(GLubyte r, GLubyte g, GLubyte b) { return MakeTexture(1, 1, {r, g, b, 255}); }

// The stage comes back as a raw pointer that the tests pass on to a sprite's Attach. The texture
// is given before attaching, so the stage already holds one when the scene first loads it.
GLESTexture *Stage(tavra::SPTextureResource texture)
{
    auto *stage = new GLESTexture;
    stage->SetTexture(std::move(texture));
    return stage;
}

// Goes through the property's own name table, so a test also exercises the lookup. An unknown name
// fails the test but returns only from this helper: the caller carries on with the property
// unchanged.
void SetNamed(tavra::EnumProperty &property, const char16_t *name)
{
    int value = 0;
    ASSERT_TRUE(property.GetNamedValue(name, value));
    property = value;
}


// ---------------------------------------------------------------------------
// Without drawing

TEST(GLESTexture, RegistersItsPropertiesInOrderWithTheirDefaults)
{
    GLESTexture stage;
    EXPECT_TRUE(stage.TypeOf(u"GLESTexture"));
    EXPECT_FALSE(stage.TypeOf(u"Node"));
    EXPECT_EQ(std::u16string(stage.GetTypeName()), u"GLESTexture");
    // Holds the base pointer because that is what Find is compared with. Every row must be an
    // EnumProperty, since the loop casts down without a check.
    struct Entry {
        const char16_t *name;
        tavra::PropertyBase *property;
        int defaultValue;
    } const enums[] = {
        {u"Environment Mode", &stage.GetEnvironmentMode(), GL_REPLACE},
        {u"Combine RGB", &stage.GetCombineRGB(), GL_REPLACE},
        {u"Source 0 RGB", &stage.GetSourceRGB(0), GL_TEXTURE},
        {u"Source 1 RGB", &stage.GetSourceRGB(1), GL_TEXTURE},
        {u"Source 2 RGB", &stage.GetSourceRGB(2), GL_TEXTURE},
        {u"Operand 0 RGB", &stage.GetOperand0RGB(), GL_SRC_COLOR},
        {u"Combine Alpha", &stage.GetCombineAlpha(), GL_REPLACE},
        {u"Source 0 Alpha", &stage.GetSourceAlpha(0), GL_TEXTURE},
        {u"Source 1 Alpha", &stage.GetSourceAlpha(1), GL_TEXTURE},
        {u"Source 2 Alpha", &stage.GetSourceAlpha(2), GL_TEXTURE},
        {u"Operand 0 Alpha", &stage.GetOperand0Alpha(), GL_SRC_ALPHA},
    };
    tavra::PropertyList *properties = stage.GetPropertyList();
    for (const Entry &entry : enums) {
        // Comparing addresses ties each name to the exact member its getter returns. Values alone
        // could not: the three RGB sources all default to GL_TEXTURE, so two swapped names would
        // still pass.
        EXPECT_EQ(properties->Find(NameHash(entry.name)), entry.property);
        EXPECT_EQ(static_cast<tavra::EnumProperty *>(entry.property)->Get(), entry.defaultValue);
        EXPECT_FALSE(entry.property->IsAnimatable());
    }
    EXPECT_EQ(properties->Find(NameHash(u"Texture Path")), &stage.GetTexturePath());
    EXPECT_FALSE(stage.GetTexturePath().IsAnimatable());
    EXPECT_EQ(properties->Find(NameHash(u"UV")), &stage.GetTextureCoords());
    EXPECT_TRUE(stage.GetTextureCoords().IsAnimatable());
    // The edges run from 0 to 1 both ways, so an untouched stage shows the whole texture.
    EXPECT_EQ(stage.GetTextureCoords().Get(), RectF(fixed(), fixed(), fixed::One(), fixed::One()));
    EXPECT_FALSE(stage.IsTextureSet());
    EXPECT_FALSE(stage.IsApplied());
}

TEST(GLESTexture, ValueTablesNameTheGlConstants)
{
    GLESTexture stage;
    struct Case {
        tavra::EnumProperty &property;
        const char16_t *name;
        // Written as plain numbers, so the table is checked against the GL values themselves and
        // not against the same macros.
        int value;
    } const cases[] = {
        {stage.GetEnvironmentMode(), u"Replace", 0x1E01},    {stage.GetEnvironmentMode(), u"Combine", 0x8570},
        {stage.GetEnvironmentMode(), u"Modulate", 0x2100},   {stage.GetEnvironmentMode(), u"Decal", 0x2101},
        {stage.GetEnvironmentMode(), u"Blend", 0x0BE2},      {stage.GetEnvironmentMode(), u"Add", 0x0104},
        {stage.GetCombineRGB(), u"Interpolate", 0x8575},     {stage.GetCombineAlpha(), u"Interpolate", 0x8575},
        {stage.GetCombineAlpha(), u"Add", 0x0104},           {stage.GetSourceRGB(2), u"Previous", 0x8578},
        {stage.GetSourceRGB(1), u"Color", 0x8577},           {stage.GetSourceAlpha(0), u"Constant", 0x8576},
        {stage.GetSourceAlpha(2), u"Texture", 0x1702},       {stage.GetOperand0RGB(), u"One Minus Source Color", 0x301},
        {stage.GetOperand0Alpha(), u"One Minus Source Alpha", 0x303},
    };
    for (const Case &c : cases) {
        // No listed constant is -1, so a lookup that answers true without writing its result still
        // fails the next check.
        int value = -1;
        EXPECT_TRUE(c.property.GetNamedValue(c.name, value));
        EXPECT_EQ(value, c.value);
    }
    int value = 0;
    // Each property accepts only the names of its own table. "Interpolate" is a combine function
    // and not an environment mode, and each operand refuses the source name that belongs to the
    // other.
    EXPECT_FALSE(stage.GetEnvironmentMode().GetNamedValue(u"Interpolate", value));
    EXPECT_FALSE(stage.GetOperand0RGB().GetNamedValue(u"Source Alpha", value));
    EXPECT_FALSE(stage.GetOperand0Alpha().GetNamedValue(u"Source Color", value));
}

TEST(GLESTexture, TexCoordsFollowUvAsRightAndBottom)
{
    Scene scene;
    auto *sprite = new GLESSprite2D;
    auto *stage = new GLESTexture;
    sprite->Attach(stage);
    scene.Attach(sprite);
    ASSERT_EQ(sprite->GetTextureStages().size(), 1u);
    EXPECT_EQ(sprite->GetTextureStages()[0], stage);
    // The third and fourth values are edges, not sizes. Taken as a width, 0.5 would put the right
    // side at 0.25 + 0.5 = 0.75, which is 0xC000 in 16.16 fixed point, instead of 0x8000.
    stage->GetTextureCoords() = RectF(F(0.25), F(0), F(0.5), F(1));
    scene.Update();
    EXPECT_TRUE(stage->IsLoaded());
    // Four (u, v) pairs in the order left top, left bottom, right top, right bottom. In 16.16,
    // 0.25 is 0x4000, 0.5 is 0x8000 and 1 is 0x10000.
    const GLfixed expected[8] = {0x4000, 0, 0x4000, 0x10000, 0x8000, 0, 0x8000, 0x10000};
    EXPECT_TRUE(std::equal(expected, expected + 8, stage->GetTexCoords()));
    // While loaded, a change recomputes them.
    stage->GetTextureCoords() = RectF(F(0), F(0.5), F(1), F(0.75));
    // No Update runs after the assignment, so the new values cannot come from a later scene pass.
    // Entries 1 and 3 are the v of the left corners: top 0.5, bottom 0.75.
    EXPECT_EQ(stage->GetTexCoords()[1], 0x8000);
    EXPECT_EQ(stage->GetTexCoords()[3], 0xC000);
}

TEST(GLESTexture, ThePlatformMakesOneOnceItIsRegistered)
{
    struct TexturePlatform : tavra::GLESPlatform {
        bool Initialize() override
        {
            // The base class sets itself up first, then the extra type is added under the name
            // CreateAsset is asked for below.
            GLESPlatform::Initialize();
            RegisterAsset<GLESTexture>(u"GLESTexture");
            return true;
        }
    } platform;
    platform.Initialize();
    tavra::Asset *asset = nullptr;
    ASSERT_TRUE(platform.CreateAsset(Bstrlib::BString(u"GLESTexture"), asset));
    // Takes hold of the raw pointer at once, so the asset is freed even if a later check leaves
    // the test early.
    std::unique_ptr<tavra::Asset> owned(asset);
    EXPECT_NE(dynamic_cast<GLESTexture *>(asset), nullptr);
    // A sprite files it among its stages.
    GLESSprite2D sprite;
    // release() gives up the unique_ptr's claim in the same step as the sprite takes the stage, so
    // the two never both own it.
    ASSERT_TRUE(sprite.Attach(owned.release()));
    EXPECT_EQ(sprite.GetTextureStages().size(), 1u);
}

// ---------------------------------------------------------------------------
// Drawn under the default 2D camera: scene x 0..480, y 0..-640 on 480 x 640 pixels

class TextureRender : public rendertest::TracedStageFixture {
protected:
    // Counts down so that unit 0 is the active one at the end. The environment mode belongs to the
    // active unit, so each must be selected before it is reset, and this happens before the base
    // class tears down.
    void TearDown() override
    {
        // Leave every unit as the other drawables expect it.
        for (int unit = 1; unit >= 0; --unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        TracedStageFixture::TearDown();
    }

    // Reads the unit that is active at the time of the call, so callers select the unit first. The
    // result stays 0 if the query writes nothing.
    static GLint EnvValue(GLenum name)
    {
        GLint value = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
        return value;
    }
};

TEST_F(TextureRender, TheDefaultStageReplacesTheColourWithItsTexture)
{
    Scene scene;
    // Red under a green texture tells replacing from modulating: replace gives green, while
    // modulate would give 255 x 0 in red and 0 x 255 in green, which is black.
    GLESSprite2D *sprite = MakeSprite(Color(255, 0, 0, 255), 0, 0, 50, 50);
    sprite->Attach(Stage(Solid(0, 255, 0)));
    // A quadrant texture: red, green / blue, white; "UV" picks the top-right quarter.
    GLESSprite2D *quarter = MakeSprite(Color(255, 255, 255, 255), 100, 0, 50, 50);
    GLESTexture *picked = Stage(MakeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
    picked->GetTextureCoords() = RectF(F(0.5), F(0), F(1), F(0.5));
    quarter->Attach(picked);
    Build(scene, {sprite, quarter});
    Frame(scene);
    EXPECT_EQ(Pixel(25, 25), kGreen);
    // Two points near opposite corners of the second sprite, both green, show that the one chosen
    // texel fills the whole quad.
    EXPECT_EQ(Pixel(105, 5), kGreen);
    EXPECT_EQ(Pixel(145, 45), kGreen);
    EXPECT_EQ(Pixel(55, 25), kBlack);
    EXPECT_FALSE(Asserted(u"glGetError() == GL_NO_ERROR"));
}

TEST_F(TextureRender, CombinersAreTheStagesOwnOnEveryApply)
{
    Scene scene;
    // Texture (0, 255, 255) modulated with the primary colour (255, 255, 0): green.
    GLESSprite2D *modulated = MakeSprite(Color(255, 255, 0, 255), 0, 0, 50, 50);
    GLESTexture *first = Stage(Solid(0, 255, 255));
    SetNamed(first->GetEnvironmentMode(), u"Combine");
    SetNamed(first->GetCombineRGB(), u"Modulate");
    // Modulate multiplies sources 0 and 1 only. Source 2 is set to "Constant" below without
    // affecting the colour, which lets the later state check see that it is sent all the same.
    SetNamed(first->GetSourceRGB(1), u"Color");
    SetNamed(first->GetSourceRGB(2), u"Constant");
    SetNamed(first->GetOperand0RGB(), u"One Minus Source Color");
    SetNamed(first->GetCombineAlpha(), u"Add");
    // The last write wins over the name set above. Were the inverse still in force, the texture
    // would enter as (255, 0, 0), and times (255, 255, 0) the pixel would be red, not green.
    first->GetOperand0RGB() = GL_SRC_COLOR;
    modulated->Attach(first);
    // The same unit next, with "Combine" and otherwise the defaults: the texture alone.
    GLESSprite2D *replaced = MakeSprite(Color(255, 255, 0, 255), 100, 0, 50, 50);
    // Leftovers from the first stage would show here: blue modulated by the primary colour (255,
    // 255, 0) is black.
    GLESTexture *second = Stage(Solid(0, 0, 255));
    SetNamed(second->GetEnvironmentMode(), u"Combine");
    replaced->Attach(second);
    // And the primary colour through "Color" as source 0.
    GLESSprite2D *coloured = MakeSprite(Color(255, 0, 0, 255), 200, 0, 50, 50);
    // The texture is blue and the sprite red, so a red pixel proves that source 0 no longer reads
    // the texture.
    GLESTexture *third = Stage(Solid(0, 0, 255));
    SetNamed(third->GetEnvironmentMode(), u"Combine");
    SetNamed(third->GetSourceRGB(0), u"Color");
    coloured->Attach(third);
    Build(scene, {modulated, replaced, coloured});
    Frame(scene);
    EXPECT_EQ(Pixel(25, 25), kGreen);
    EXPECT_EQ(Pixel(125, 25), kBlue);
    EXPECT_EQ(Pixel(225, 25), kRed);
    EXPECT_FALSE(Asserted(u"glGetError() == GL_NO_ERROR"));

    // Applied directly over whatever the unit held: all eleven values are set.
    glActiveTexture(GL_TEXTURE0);
    // Puts foreign values in the unit first. Combine RGB, for example, starts as GL_ADD and must
    // come back as GL_MODULATE, so a value that Apply left out would be noticed.
    for (GLenum name : {GL_COMBINE_RGB, GL_COMBINE_ALPHA})
        glTexEnvx(GL_TEXTURE_ENV, name, GL_ADD);
    for (GLenum name : {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB, GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA})
        glTexEnvx(GL_TEXTURE_ENV, name, GL_CONSTANT);
    glTexEnvx(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_ONE_MINUS_SRC_COLOR);
    glTexEnvx(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Seeded with something other than GL's default, GL_SRC_COLOR, so that finding it unchanged
    // afterwards shows Apply did not write it.
    glTexEnvx(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_ONE_MINUS_SRC_COLOR);
    first->Apply(&m_context, 0);
    const std::pair<GLenum, GLint> expected[] = {
        {GL_TEXTURE_ENV_MODE, GL_COMBINE}, {GL_COMBINE_RGB, GL_MODULATE},  {GL_SRC0_RGB, GL_TEXTURE},
        {GL_SRC1_RGB, GL_PRIMARY_COLOR},   {GL_SRC2_RGB, GL_CONSTANT},     {GL_OPERAND0_RGB, GL_SRC_COLOR},
        {GL_COMBINE_ALPHA, GL_ADD},        {GL_SRC0_ALPHA, GL_TEXTURE},    {GL_SRC1_ALPHA, GL_TEXTURE},
        {GL_SRC2_ALPHA, GL_TEXTURE},       {GL_OPERAND0_ALPHA, GL_SRC_ALPHA},
        // Operands 1 and 2 are never set.
        {GL_OPERAND1_RGB, GL_ONE_MINUS_SRC_COLOR},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(EnvValue(name), value) << std::hex << name;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), first->GetTexture()->GetName());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // Apply was called without a sprite drawing afterwards, so the test switches texturing off
    // itself; TearDown resets only the environment mode. The coordinate array has its own unit
    // selector, glClientActiveTexture, separate from glActiveTexture.
    glDisable(GL_TEXTURE_2D);
    glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

TEST_F(TextureRender, AHiddenStageIsSkippedAndTheNextKeepsItsOwnUnit)
{
    Scene scene;
    GLESSprite2D *sprite = MakeSprite(Color(255, 255, 255, 255), 0, 0, 50, 50);
    GLESTexture *hidden = Stage(Solid(255, 0, 0));
    hidden->SetVisible(false);
    GLESTexture *shown = Stage(Solid(0, 0, 255));
    // The order of attaching decides the unit: the hidden stage stands for unit 0 and the visible
    // one for unit 1.
    sprite->Attach(hidden);
    sprite->Attach(shown);
    Build(scene, {sprite});
    Frame(scene);
    // Blue in unit 1 would replace whatever unit 0 produced, so this pixel alone does not prove
    // the hidden stage was skipped. The checks on the units below do.
    EXPECT_EQ(Pixel(25, 25), kBlue);
    EXPECT_FALSE(hidden->IsApplied());

    // Unit 1 is the one the visible stage set up; unit 0 was left alone.
    glActiveTexture(GL_TEXTURE0);
    // Both units start from GL_ADD, a mode neither stage uses. Afterwards unit 1 must read
    // GL_REPLACE and unit 0 still GL_ADD.
    glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
    glActiveTexture(GL_TEXTURE1);
    glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
    hidden->Apply(&m_context, 0);
    shown->Apply(&m_context, 1);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // Apply leaves its own unit active, which is also why the EnvValue call that follows reads
    // unit 1 without selecting it.
    EXPECT_EQ(active, GL_TEXTURE1);
    EXPECT_EQ(EnvValue(GL_TEXTURE_ENV_MODE), GL_REPLACE);
    glDisable(GL_TEXTURE_2D);
    glClientActiveTexture(GL_TEXTURE1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(EnvValue(GL_TEXTURE_ENV_MODE), GL_ADD);
    glClientActiveTexture(GL_TEXTURE0);
}

class TextureFiles : public TextureRender {
protected:
    // A 4 x 4 PNG of one colour; answers its engine path.
    Bstrlib::BString WritePng(const std::string &name, GLubyte r, GLubyte g, GLubyte b)
    {
        // The same file has two names: the host path to write it, and the engine path that a
        // stage's "Texture Path" takes. The name is widened character by character, so it must be
        // ASCII.
        WriteSolidPng(m_folder.HostPath(name), r, g, b);
        return Bstrlib::BString(m_folder.EnginePath(std::u16string(name.begin(), name.end())).c_str());
    }

    // Googletest builds a new fixture for each test, so each gets its own folder object.
    testsupport::MovieDocumentFolder m_folder;
};

TEST_F(TextureFiles, TheTextureFollowsThePathWhileLoaded)
{
    const Bstrlib::BString green = WritePng("green.png", 0, 255, 0);
    const Bstrlib::BString blue = WritePng("blue.png", 0, 0, 255);
    Scene scene;
    GLESSprite2D *sprite = MakeSprite(Color(255, 0, 0, 255), 0, 0, 50, 50);
    auto *stage = new GLESTexture;
    stage->GetTexturePath() = green;
    sprite->Attach(stage);
    Build(scene, {sprite});
    EXPECT_FALSE(stage->IsTextureSet());  // loaded with the asset
    Frame(scene);
    EXPECT_TRUE(stage->IsTextureSet());
    EXPECT_EQ(Pixel(25, 25), kGreen);

    // Changed after loading, so the stage must exchange a texture it already holds, not just pick
    // one up on its first load.
    stage->GetTexturePath() = blue;
    Frame(scene);
    EXPECT_EQ(Pixel(25, 25), kBlue);

    // An empty path releases the texture: the sprite draws its colour.
    stage->GetTexturePath() = Bstrlib::BString();
    // Checked before the next frame: the release happens with the assignment, not at the next
    // draw.
    EXPECT_FALSE(stage->IsTextureSet());
    Frame(scene);
    EXPECT_EQ(Pixel(25, 25), kRed);
    // Confirms that no load has failed so far, so the assertion expected below can only come from
    // the missing file.
    EXPECT_FALSE(Asserted(u"bLoaded"));

    stage->GetTexturePath() = Bstrlib::BString(u"\\nowhere\\missing.png");
    EXPECT_TRUE(Asserted(u"bLoaded"));
    EXPECT_FALSE(stage->IsTextureSet());
}

TEST_F(TextureFiles, AScriptTextureStaysAndTheStageLetsGoOutsideItsFrames)
{
    const Bstrlib::BString green = WritePng("green2.png", 0, 255, 0);
    Scene scene;
    GLESSprite2D *sprite = MakeSprite(Color(255, 0, 0, 255), 0, 0, 50, 50);
    auto *stage = new GLESTexture;
    stage->GetTexturePath() = green;
    const tavra::SPTextureResource blue = Solid(0, 0, 255);
    // The path names a green image and the script's texture is blue, so the pixel tells which of
    // the two won.
    stage->SetTexture(blue);
    sprite->Attach(stage);
    Build(scene, {sprite});
    Frame(scene);
    // Given before loading, the script's texture is kept and the path not loaded.
    EXPECT_EQ(stage->GetTexture(), blue);
    EXPECT_EQ(Pixel(25, 25), kBlue);

    // The frame drawn next lies outside the stage's range. Unloading drops even a texture the
    // script supplied, and the sprite falls back to its own red.
    stage->SetInFrame(3);
    Frame(scene);
    EXPECT_FALSE(stage->IsLoaded());
    EXPECT_FALSE(stage->IsTextureSet());
    EXPECT_EQ(Pixel(25, 25), kRed);

    // An image gives its own texture.
    boost::intrusive_ptr<tavra::Image> image(new tavra::Image);
    std::vector<unsigned char> pixel(4 * 3, 0);
    ASSERT_TRUE(image->LoadMemory(pixel.data(), 1, 1, 24));
    // The stage is still unloaded here, yet it accepts a texture. Asking the image again below
    // must give the same resource, so the stage shares it and holds no copy.
    EXPECT_TRUE(stage->SetTexture(image.get()));
    tavra::SPTextureResource imageTexture;
    ASSERT_TRUE(image->GetTexture(imageTexture));
    EXPECT_EQ(stage->GetTexture(), imageTexture);
    // The cast selects the image overload, since SetTexture also takes a texture resource. A null
    // image is refused with false.
    EXPECT_FALSE(stage->SetTexture(static_cast<tavra::Image *>(nullptr)));
    tavra::ResourceCache::Instance().GarbageCollect();
}

} // namespace
