// The drawable, sound and camera script classes: textures from images and
// shared textures, text attributes, sound playback and camera properties.
#include "foundation/SwigBinding.h"
#include "foundation/SwigRuntime.h"
#include "platform/script/Script.h"
#include "tavra/include/GLESOrthographicCamera.h"
#include "tavra/include/GLESPerspectiveCamera.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/GLESText.h"
#include "tavra/include/GLESTexture.h"
#include "tavra/include/Group.h"
#include "tavra/include/Image.h"
#include "tavra/include/RectFProperty.h"
#include "tavra/include/Sound.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/platform/media/SoundTestFiles.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/tavra/RenderTestScene.h"

#include "tests/tavra/swig/EngineScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using lodrin::fixed;
using tavra::GLESOrthographicCamera;
using tavra::GLESPerspectiveCamera;
using tavra::GLESSprite2D;
using tavra::GLESText;
using tavra::GLESTexture;
using tavra::Sound;
using tavra::SPTextureResource;

// A script state with the engine module and a few helpers to drive it.
class Script : public bindingtest::EngineScript {
public:
    // One is the number of results the module opener leaves on the Lua stack. The check is an
    // EXPECT because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    Script() { EXPECT_EQ(luaopen_tavra(L), 1); }
};

// The sprites and the stage are C++ members handed to the script by pointer, so each test can act
// from Lua and check the result on the same object from C++.
class TextureSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running without a GL context.
        ASSERT_TRUE(gl.Valid()) << gl.Error();
        script.Set("sprite", &sprite, GLESSprite2D::s_pvSwigType);
        script.Set("other", &other, GLESSprite2D::s_pvSwigType);
        script.Set("stage", &stage, GLESTexture::s_pvSwigType);
    }

    // Declared first, so it is built before the other members and destroyed after them, while the
    // sprites and the stage may still hold textures.
    testsupport::GlTestContext gl;
    testsupport::MovieDocumentFolder folder;
    Script script;
    GLESSprite2D sprite, other;
    GLESTexture stage;
};

TEST_F(TextureSources, AScriptLoadsAnImageAndSetsItAsTheSpritesTexture)
{
    // WritePicture's result goes into the call without added quotes, so it has to be a complete
    // Lua expression. The assert turns a failed load into a script error, which Run would report.
    ASSERT_EQ(script.Run("image = Image() assert(image:LoadFile(" + bindingtest::WritePicture(folder, "a.png", 8, 8, 0x40) +
                         ")) fromImage = sprite:SetTexture(image) texture = image:GetTexture()"),
              "");
    EXPECT_EQ(script.String("fromImage"), "true");
    EXPECT_EQ(script.String("sprite:IsTextureSet()"), "true");
    ASSERT_NE(script.Global("texture"), nullptr);
    // The script value points to a SPTextureResource, not to the texture itself, so the handle is
    // copied out and compared with what the C++ getters return.
    const SPTextureResource texture = *static_cast<SPTextureResource *>(script.Global("texture")->object);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(sprite.GetTexture(), texture) << "the image's one texture";

    // The shared texture goes to another sprite and to a texture stage as it is.
    EXPECT_EQ(script.String("other:SetTexture(texture)"), "true");
    EXPECT_EQ(other.GetTexture(), texture);
    EXPECT_EQ(script.String("stage:SetTexture(texture)"), "true");
    EXPECT_EQ(stage.GetTexture(), texture);
    // The object before the colon counts as argument 1, so the source is argument 2. A stage
    // raises an error for nil, whereas a sprite answers false.
    ASSERT_EQ(script.Run("stage:SetTexture(nil)"), "Invalid argument 2");
    EXPECT_EQ(stage.GetTexture(), texture) << "a refused source changes nothing";

    // An image hands its texture to a stage too.
    stage.SetTexture(SPTextureResource());
    EXPECT_EQ(script.String("stage:SetTexture(image)"), "true");
    EXPECT_EQ(stage.GetTexture(), texture);
}

TEST_F(TextureSources, EmptySourcesLeaveNoTexture)
{
    // An image without a bitmap makes nothing; its empty shared texture clears.
    ASSERT_EQ(script.Run("blank = Image() empty = blank:GetTexture()"), "");
    // A blank image is a failure and answers false, while the empty shared texture further down is
    // a valid source that answers true and clears.
    EXPECT_EQ(script.String("sprite:SetTexture(blank)"), "false");
    EXPECT_EQ(script.String("stage:SetTexture(blank)"), "false");
    EXPECT_FALSE(sprite.IsTextureSet());

    // Both targets get a real texture first, so that clearing them with the empty one is a visible
    // change.
    ASSERT_EQ(script.Run("image = Image() assert(image:LoadFile(" + bindingtest::WritePicture(folder, "b.png", 4, 4, 0x40) +
                         ")) sprite:SetTexture(image) stage:SetTexture(image)"),
              "");
    ASSERT_TRUE(sprite.IsTextureSet());
    EXPECT_EQ(script.String("sprite:SetTexture(empty)"), "true");
    EXPECT_FALSE(sprite.IsTextureSet());
    EXPECT_EQ(script.String("stage:SetTexture(empty)"), "true");
    EXPECT_FALSE(stage.IsTextureSet());
}

TEST_F(TextureSources, SpriteReadsAnyOtherSourceAsAPath)
{
    // A number, a missing file and nil are all accepted as arguments and answer false instead of
    // raising a script error.
    for (const char *call : {"sprite:SetTexture(5)", "sprite:SetTexture('missing.png')", "sprite:SetTexture(nil)"})
        EXPECT_EQ(script.String(call), "false") << call;
    EXPECT_FALSE(sprite.IsTextureSet());
    // Only the argument count is wrong here, none or two, and then no overload matches and the
    // call raises an error.
    for (const char *call : {"sprite:SetTexture()", "sprite:SetTexture(Image(), Image())"})
        EXPECT_EQ(script.Run(call), "No matching function for overloaded 'GLESSprite2D_SetTexture'") << call;
    // A stage has no path form, so a string is refused as an argument of the wrong type.
    EXPECT_EQ(script.Run("stage:SetTexture('a.png')"), "Invalid argument 2");
}

class TextBinding : public ::testing::Test {
protected:
    void SetUp() override { script.Set("text", &text, GLESText::s_pvSwigType); }

    Script script;
    GLESText text;
};

TEST_F(TextBinding, ColourReadsAreSeparateOwnedCopies)
{
    text.SetColor(tavra::Color(1, 2, 3, 4));
    ASSERT_EQ(script.Run("a = text.Color b = text:GetColor()"), "");
    // The attribute and the getter each build their own object, so two reads of one colour are not
    // equal as handles even though their values match.
    EXPECT_EQ(script.String("swig_equals(a, b)"), "false");
    for (const char *name : {"a", "b"}) {
        lodrin::swig::Value *value = script.Global(name);
        ASSERT_NE(value, nullptr);
        // An owned value is the script's to free, which is right only because it is a copy and not
        // part of the text.
        EXPECT_TRUE(value->owned);
        EXPECT_EQ(*static_cast<tavra::Color *>(value->object), tavra::Color(1, 2, 3, 4));
    }
    // A copy does not follow the text.
    ASSERT_EQ(script.Run("text.Color = Color(200, 2, 3, 4)"), "");
    EXPECT_EQ(text.GetColor(), tavra::Color(200, 2, 3, 4));
    EXPECT_EQ(*static_cast<tavra::Color *>(script.Global("a")->object), tavra::Color(1, 2, 3, 4));
}

TEST_F(TextBinding, AttributesAndMethodPairsReachTheProperties)
{
    // Some properties are set as attributes and others through setters, and the reads below mix
    // both ways again, so each route is checked against the same C++ property.
    ASSERT_EQ(script.Run("text.String = 'hello' text.FontName = 'Sans' text:SetFontPath('f.ttf') text.FontSize = 12.75 "
                         "text.HorizontalAlignment = Alignment_Right text:SetVerticalAlignment(Alignment_Bottom)"),
              "");
    EXPECT_EQ(std::u16string(text.GetString()), u"hello");
    EXPECT_EQ(std::u16string(text.GetFontName()), u"Sans");
    EXPECT_EQ(std::u16string(text.GetFontPath()), u"f.ttf");
    // The fraction is dropped, not rounded: 12.75 becomes 12, where rounding would give 13.
    EXPECT_EQ(text.GetFontSize(), 12);
    EXPECT_EQ(text.GetHorizontalAlignment(), 2);
    EXPECT_EQ(text.GetVerticalAlignment(), 8);
    EXPECT_EQ(script.String("text:GetString() .. text.FontName .. text.FontPath .. text:GetFontSize()"),
              "helloSansf.ttf12");
    // Bottom is 8 and Right is 2, so the sum is 10.
    EXPECT_EQ(script.String("text.VerticalAlignment + text:GetHorizontalAlignment()"), "10");

    ASSERT_EQ(script.Run("size = text.Size"), "");
    ASSERT_NE(script.Global("size"), nullptr);
    // Unlike the colour, Size is handed out as the text's own object: the address is the same and
    // the script must not free it.
    EXPECT_EQ(script.Global("size")->object, &text.GetSize());
    EXPECT_FALSE(script.Global("size")->owned);
    // A text is a node: node members apply.
    ASSERT_EQ(script.Run("text.Focusable = true"), "");
    EXPECT_TRUE(text.GetFocusable());
}

TEST(AlignmentConstants, AreTheTextDrawingFlags)
{
    Script script;
    // The horizontal values 0 to 2 and the vertical values 0, 4 and 8 use different bits, so one
    // of each can be combined without clashing. Left and Top are both 0.
    const struct {
        const char *name;
        int value;
    } cases[] = {{"Alignment_Left", 0}, {"Alignment_HorizontalCenter", 1}, {"Alignment_Right", 2},
                 {"Alignment_Top", 0},  {"Alignment_VerticalCenter", 4},   {"Alignment_Bottom", 8}};
    for (const auto &c : cases)
        EXPECT_EQ(script.String(c.name), std::to_string(c.value)) << c.name;
}

TEST(SoundBinding, WithoutAnOpenFileEveryCallAnswersFalse)
{
    Script script;
    ASSERT_EQ(script.Run("sound = Sound()"), "");
    EXPECT_EQ(script.String("swig_type(sound)"), "tavra::Sound *");
    ASSERT_NE(script.Global("sound"), nullptr);
    EXPECT_TRUE(script.Global("sound")->owned);
    for (const char *call : {"sound:Play()", "sound:Stop()", "sound:Pause()", "sound:IsPlaying()",
                             "sound:IsPaused()", "sound:IsStopped()"})
        EXPECT_EQ(script.String(call), "false") << call;
    // The method is taken off the sound and called with an Image in its place, so the refused
    // argument is the first one, the object itself.
    EXPECT_EQ(script.Run("local play = sound.Play play(Image())"), "Invalid argument 1");

    ASSERT_EQ(script.Run("volume = sound.Volume"), "");
    auto *sound = static_cast<Sound *>(script.Global("sound")->object);
    ASSERT_NE(script.Global("volume"), nullptr);
    // Reading Volume gives the sound's own property object, not a copy and not a number.
    EXPECT_EQ(script.Global("volume")->object, &sound->GetVolume());
    EXPECT_FALSE(script.Global("volume")->owned);
    // A plain number is not accepted for the property, and the refused assignment leaves the
    // volume at 100.
    EXPECT_EQ(script.Run("sound.Volume = 50"), "Invalid argument 2");
    EXPECT_EQ(sound->GetVolume().Get(), fixed::FromInt(100));
}

class SoundPlayback : public soundtest::SoundFixture {
protected:
    // The order matters: the file name is set and the sound attached before the scene's update,
    // after which the sound must have a handle. The script comes last, since it is given the
    // finished sound.
    void SetUp() override
    {
        SoundFixture::SetUp();
        sound = new Sound;
        sound->GetSoundFile() = Bstrlib::BString(Wav("a.wav").c_str());
        auto *root = new tavra::Group;
        root->Attach(sound);
        scene = std::make_unique<rendertest::Scene>();
        scene->Attach(root);
        scene->Update();
        ASSERT_NE(sound->GetSoundHandle(), nullptr);
        // The tests start from silence, so anything already playing in the process is stopped
        // before the body runs.
        platform::media::SndStop(platform::media::SND_SCOPE_PROCESS, nullptr);
        script = std::make_unique<Script>();
        script->Set("sound", sound, Sound::s_pvSwigType);
    }

    void TearDown() override
    {
        // The script goes first because it holds a raw pointer to the sound, which sits in the
        // scene's tree. The base fixture is torn down after both.
        script.reset();
        scene.reset();
        SoundFixture::TearDown();
    }

    std::unique_ptr<rendertest::Scene> scene;
    std::unique_ptr<Script> script;
    // Not owned by the fixture: nothing here deletes it, and it must not be used once the scene is
    // reset.
    Sound *sound = nullptr;
};

TEST_F(SoundPlayback, PlayAndStopDriveTheOpenFileButStateQueriesStayFalse)
{
    ASSERT_FALSE(platform::media::IsPlaying(sound->GetSoundHandle()));
    EXPECT_EQ(script->String("sound:Play()"), "true");
    EXPECT_TRUE(platform::media::IsPlaying(sound->GetSoundHandle()));
    // These calls run while the file is playing, so their false answers do not follow the real
    // playback state, which the media layer reports on either side of the loop.
    for (const char *call : {"sound:IsPlaying()", "sound:IsPaused()", "sound:IsStopped()", "sound:Pause()"})
        EXPECT_EQ(script->String(call), "false") << call;
    EXPECT_TRUE(platform::media::IsPlaying(sound->GetSoundHandle())) << "Pause does nothing";

    EXPECT_EQ(script->String("sound:Stop()"), "true");
    EXPECT_FALSE(platform::media::IsPlaying(sound->GetSoundHandle()));
    // Checks the whole process, so a second playback left running by Play would show up here too.
    EXPECT_TRUE(platform::media::PlayingSounds().empty());
}

TEST(CameraBinding, ConstructorsMakeDetachedCamerasOfTheirTypes)
{
    Script script;
    // An undefined Lua global reads as nil, which shows that no such name was registered.
    EXPECT_EQ(script.String("GLESBaseCamera"), "nil") << "the base camera has no constructor";
    ASSERT_EQ(script.Run("flat = GLESOrthographicCamera() deep = GLESPerspectiveCamera()"), "");
    EXPECT_EQ(script.String("swig_type(flat)"), "tavra::GLESOrthographicCamera *");
    EXPECT_EQ(script.String("swig_type(deep)"), "tavra::GLESPerspectiveCamera *");
    auto *flat = static_cast<GLESOrthographicCamera *>(script.Global("flat")->object);
    auto *deep = static_cast<GLESPerspectiveCamera *>(script.Global("deep")->object);
    EXPECT_TRUE(script.Global("flat")->owned);
    EXPECT_EQ(std::u16string(flat->GetTypeName()), u"2D Camera");
    EXPECT_EQ(std::u16string(deep->GetTypeName()), u"3D Camera");
    EXPECT_EQ(flat->GetParent(), nullptr);

    // Both are nodes and base cameras for scripts.
    ASSERT_EQ(script.Run("flat.Focusable = true flatViewport = flat.Viewport deepViewport = deep.Viewport"), "");
    EXPECT_TRUE(flat->GetFocusable());
    EXPECT_EQ(script.Global("flatViewport")->object, &flat->GetViewport());
    EXPECT_EQ(script.Global("deepViewport")->object, &deep->GetViewport());
    EXPECT_EQ(script.String("flat.CameraPosition"), "nil") << "perspective members only on the perspective camera";
}

TEST(CameraBinding, PropertyAttributesAreTheCamerasOwnProperties)
{
    Script script;
    GLESPerspectiveCamera camera;
    script.Set("camera", &camera, GLESPerspectiveCamera::s_pvSwigType);
    const struct {
        const char *name;
        // Held as void pointers because the properties have different classes; only their
        // addresses are compared with what the script hands out.
        void *property;
    } cases[] = {{"Viewport", &camera.GetViewport()},
                 {"CameraPosition", &camera.GetCameraPosition()},
                 {"LookAtPosition", &camera.GetLookAtPosition()},
                 {"UpVector", &camera.GetUpVector()},
                 {"ViewAngle", &camera.GetViewingAngle()}};
    for (const auto &c : cases) {
        // The global is overwritten on each pass, so it has to be read back before the next name
        // is tried.
        ASSERT_EQ(script.Run(std::string("value = camera.") + c.name), "") << c.name;
        lodrin::swig::Value *value = script.Global("value");
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(value->object, c.property) << c.name;
        EXPECT_FALSE(value->owned) << c.name;
    }
    // Only a property of the same class is taken.
    camera.GetViewport() = tavra::RectF(fixed::FromInt(1), fixed::FromInt(2), fixed::FromInt(3), fixed::FromInt(4));
    // A RectF is the value such a property holds, not the property class itself, so it is refused.
    // The Vector3 and the number fail in the same way.
    EXPECT_EQ(script.Run("camera.Viewport = RectF(0, 0, 8, 8)"), "Invalid argument 2");
    EXPECT_EQ(script.Run("camera.CameraPosition = Vector3(1, 2, 3)"), "Invalid argument 2");
    EXPECT_EQ(script.Run("camera.ViewAngle = 30"), "Invalid argument 2");
    EXPECT_EQ(camera.GetViewport().Get(),
              tavra::RectF(fixed::FromInt(1), fixed::FromInt(2), fixed::FromInt(3), fixed::FromInt(4)));
}

TEST(CameraBinding, AViewportAssignmentCopiesAnotherCamerasValue)
{
    ASSERT_TRUE(lodrin::swig::Type<tavra::RectFProperty>::descriptor) << "rectangle properties have their script class";
    Script script;
    GLESOrthographicCamera from, to;
    from.GetViewport() = tavra::RectF(fixed::FromInt(5), fixed::FromInt(6), fixed::FromInt(7), fixed::FromInt(8));
    script.Set("from", &from, GLESOrthographicCamera::s_pvSwigType);
    script.Set("to", &to, GLESOrthographicCamera::s_pvSwigType);
    // The right side yields the property object of the first camera, and the assignment copies its
    // rectangle (5, 6, 7, 8) into the second camera's property instead of sharing the object.
    ASSERT_EQ(script.Run("to.Viewport = from.Viewport"), "");
    EXPECT_EQ(to.GetViewport().Get(), from.GetViewport().Get());
    EXPECT_NE(&to.GetViewport(), &from.GetViewport());
}

} // namespace
