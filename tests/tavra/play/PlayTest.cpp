// A movie played end to end on an on-screen window (Xvfb in CI): a written
// document with a 2D camera and sprites is loaded, bound to a GL stage, driven by
// the fixed-step loop on the fake clock and read back pixel by pixel; a sprite's
// own script answers a press by changing its colour.
#include "foundation/Fixed.h"
#include "platform/clock/Clock.h"
#include "platform/window/Window.h"
#include "tavra/include/Color.h"
#include "tavra/include/Debug.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/Image.h"
#include "tavra/include/Movie.h"
#include "tavra/include/Node.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/Scene.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/MovieDocumentBuilders.h"
#include "tests/support/ScriptChunk.h"
#include "tests/support/TraceCollector.h"
#include "tests/tavra/OnScreenMovie.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::CollectTrace;
using testsupport::g_traces;

using testsupport::CompileChunk;
using testsupport::Property;
using testsupport::Children;
using testsupport::Object;

using lodrin::fixed;
using testsupport::Blob;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentValue;
using testsupport::MovieDocumentWriter;
namespace window = platform::window;

using rendertest::kBlack;
using rendertest::kBlue;
using rendertest::kGreen;
using rendertest::kRed;
using rendertest::Near;
using rendertest::Rgb;

constexpr int kWidth = 480;
constexpr int kHeight = 640;

constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kMagenta{255, 0, 255};

// The GL names of the settings the document stores as numbers.
constexpr int kDepthAlways = 0x207;
constexpr int kDepthLess = 0x201;
constexpr int kBlendOne = 1;

fixed F(double value) { return fixed::FromRaw(int32_t(value * 65536.0)); }




// A sprite at (x, y, z) in scene units (y up), w x h, coloured, with extra properties.
MovieDocumentNode Sprite(const std::u16string &name, double x, double y, double z, double w, double h,
                         tavra::Color color, std::vector<MovieDocumentNode> more = {})
{
    std::vector<MovieDocumentNode> entries;
    entries.push_back(Property(u"Instance Name", name));
    entries.push_back(Property(u"Position", tavra::Vector3(F(x), F(y), F(z))));
    entries.push_back(Property(u"Size", tavra::Size(F(w), F(h))));
    entries.push_back(Property(u"Color", color));
    for (MovieDocumentNode &entry : more)
        entries.push_back(std::move(entry));
    return Object(u"GLESSprite2D", std::move(entries));
}

// A 4 x 4 PNG whose top half is yellow and bottom half blue.
void WriteTwoToneImage(const std::string &hostPath)
{
    std::vector<unsigned char> rows(4 * 4 * 3);
    for (int row = 0; row < 4; ++row) {
        // Rows are given bottom first, blue channel first.
        const unsigned char bgr[3] = {row < 2 ? uint8_t(255) : uint8_t(0), row < 2 ? uint8_t(0) : uint8_t(255),
                                      row < 2 ? uint8_t(0) : uint8_t(255)};
        for (int column = 0; column < 4; ++column)
            for (int c = 0; c < 3; ++c)
                rows[size_t(row * 12 + column * 3 + c)] = bgr[c];
    }
    boost::intrusive_ptr<tavra::Image> image(new tavra::Image);
    ASSERT_TRUE(image->LoadMemory(rows.data(), 4, 4, 24));
    unsigned char *data = nullptr;
    unsigned long size = 0;
    ASSERT_TRUE(image->SaveMemory(&data, &size, tavra::ImageFormat::PNG));
    MovieDocumentWriter::WriteFile(hostPath, Blob(data, data + size));
    std::free(data);
}

// The press handler keeps its own sprite: the global "this" belongs to whichever
// asset ran its script last.
constexpr const char *kButtonScript = R"(
local button = this
this.onPress:connect(function(sprite, handled)
    presses = (presses or 0) + 1
    button:SetColor(Color(255, 0, 255))
    handled:set(true)
end)
)";

// Takes its texture from a file next to the movie when pressed.
constexpr const char *kSwapScript = R"(
local target = this
this.onPress:connect(function(sprite, handled)
    handled:set(target:SetTexture("twotone.png"))
end)
)";

MovieDocumentNode PageDocument()
{
    // Drawn in this order; the scene's y runs from 0 at the top to -640.
    std::vector<MovieDocumentNode> sprites;
    sprites.push_back(Sprite(u"button", 40, -40, 0, 100, 100, {0, 0, 255, 255},
                             {Property(u"Script", CompileChunk(kButtonScript))}));
    sprites.push_back(Sprite(u"picture", 300, -40, 0, 100, 100, {255, 255, 255, 255},
                             {Property(u"Texture Path", u"twotone.png")}));
    sprites.push_back(Sprite(u"swap", 300, -200, 0, 100, 100, {255, 255, 255, 255},
                             {Property(u"Script", CompileChunk(kSwapScript))}));
    // Depth: the nearer one is drawn first and the farther one, tested "Less",
    // stays behind it where they overlap.
    sprites.push_back(Sprite(u"near", 40, -200, 0.5, 150, 100, {0, 255, 0, 255},
                             {Property(u"Depth Write", kDepthAlways)}));
    sprites.push_back(Sprite(u"far", 120, -240, -0.5, 150, 100, {0, 0, 255, 255},
                             {Property(u"Depth Write", kDepthLess)}));
    // Additive blending over a red sprite, and a half-opaque white one over black.
    sprites.push_back(Sprite(u"under", 40, -400, 0, 150, 100, {255, 0, 0, 255}));
    sprites.push_back(Sprite(u"added", 120, -440, 0, 150, 100, {0, 255, 0, 255},
                             {Property(u"Source Blend Factor", kBlendOne), Property(u"Dest Blend Factor", kBlendOne)}));
    sprites.push_back(Sprite(u"faded", 300, -400, 0, 100, 100, {255, 255, 255, 255},
                             {Property(u"Opacity", fixed::FromInt(50).Raw())}));

    MovieDocumentNode movie(u"Movie");
    movie.Child(MovieDocumentNode(u"LibraryManager"));
    movie.Child(Property(u"Platform", u"GLESPlatform"));
    movie.Child(Property(u"Dimensions", tavra::Size(fixed::FromInt(kWidth), fixed::FromInt(kHeight))));
    movie.Child(std::move(MovieDocumentNode(u"Scene")
                              .Child(Property(u"Instance Name", u"page"))
                              .Child(Children({Object(u"2D Camera", {Children(std::move(sprites))})}))));
    return movie;
}


class PlayTest : public playtest::OnScreenMovie<> {
protected:
    PlayTest() : OnScreenMovie(kWidth, kHeight) {}

    void SetUp() override
    {
        g_traces.clear();
        tavra::Debug::OnTrace.Connect(&CollectTrace);
        ASSERT_NO_FATAL_FAILURE(OpenWindow(u"PlayTestHost", u"Play"));
        if (IsSkipped())
            return;
        WriteTwoToneImage(folder.HostPath("twotone.png"));
        ASSERT_NO_FATAL_FAILURE(LoadMovie("page.tavra", PageDocument()));
    }

    void TearDown() override
    {
        CloseWindow();
        tavra::Debug::OnTrace.Disconnect(&CollectTrace);
    }

    std::vector<window::Message> TakeRenderRequests()
    {
        std::vector<window::Message> taken;
        window::Message message;
        while (window::PeekMessage(message, hwnd, tavra::Movie::kRenderRequestMessage,
                                   tavra::Movie::kRenderRequestMessage, window::PM_REMOVE))
            taken.push_back(message);
        return taken;
    }

    tavra::GLESSprite2D *SpriteNamed(const char16_t *name)
    {
        for (tavra::Node *camera : movie->GetActiveScene()->GetNodes())
            for (tavra::Node *child : camera->GetChildren())
                if (child->GetInstanceName() == Bstrlib::BString(name))
                    return dynamic_cast<tavra::GLESSprite2D *>(child);
        return nullptr;
    }

    // The first frame, as the host draws it after loading, then a stopped, idle page.
    void FirstFrame()
    {
        movie->UpdateReset();
        movie->UpdateAndRender(&stage, &context);
        ASSERT_EQ(stage.frames, 1);
        // A playing timeline asks for every next frame; a stopped page goes idle
        // after one more update.
        movie->GetActiveScene()->Stop();
        EXPECT_FALSE(Pass());
        EXPECT_FALSE(movie->IsUpdatePending());
        EXPECT_TRUE(TakeRenderRequests().empty());
    }
};

TEST_F(PlayTest, SpritesAreDrawnWhereTheDocumentPutsThem)
{
    movie->UpdateReset();
    movie->UpdateAndRender(&stage, &context);
    ASSERT_EQ(stage.frames, 1);

    struct Probe {
        int x, y;
        Rgb expected;
        const char *what;
    } probes[] = {
        {90, 90, kBlue, "button"},
        {41, 41, kBlue, "button's top-left corner"},
        {138, 138, kBlue, "button's bottom-right corner"},
        {90, 145, kBlack, "below the button"},
        {145, 90, kBlack, "right of the button"},
        {350, 55, kYellow, "picture's top half"},
        {350, 125, kBlue, "picture's bottom half"},
        {80, 220, kGreen, "near sprite alone"},
        {150, 270, kGreen, "near sprite in front of the far one"},
        {230, 320, kBlue, "far sprite alone"},
        {80, 420, kRed, "under sprite alone"},
        {150, 470, kYellow, "added onto red"},
        {230, 520, kGreen, "added onto black"},
        {350, 450, {128, 128, 128}, "half-opaque white over black"},
        {350, 250, {255, 255, 255}, "untextured white sprite"},
        {450, 600, kBlack, "empty corner"},
    };
    for (const Probe &p : probes)
        EXPECT_TRUE(Near(stage.Pixel(p.x, p.y), p.expected))
            << p.what << " at " << p.x << "," << p.y << ": " << stage.Pixel(p.x, p.y) << " instead of " << p.expected;

    tavra::GLESSprite2D *picture = SpriteNamed(u"picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->IsTextureSet());
    EXPECT_TRUE(g_traces.empty()) << std::string(g_traces[0].begin(), g_traces[0].end());
}

TEST_F(PlayTest, APressRunsTheSpritesScriptAndTheNextFrameShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(FirstFrame());
    tavra::GLESSprite2D *button = SpriteNamed(u"button");
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(movie->GetMouseListeners().size(), 2u);
    EXPECT_EQ(movie->GetMouseListeners()[1], button);
    ASSERT_TRUE(Near(stage.Pixel(90, 90), kBlue)) << stage.Pixel(90, 90);

    // Outside the sprite: nothing handles it, nothing asks for a frame.
    EXPECT_FALSE(movie->ProcessMouseEvent(tavra::MouseEvent::Down, 200, 90));
    EXPECT_FALSE(movie->ProcessMouseEvent(tavra::MouseEvent::Up, 200, 90));
    EXPECT_TRUE(TakeRenderRequests().empty());
    EXPECT_EQ(button->GetColor(), tavra::Color(0, 0, 255, 255));

    // On it: the handler recolours the sprite and the movie asks for one frame.
    EXPECT_TRUE(movie->ProcessMouseEvent(tavra::MouseEvent::Down, 90, 90));
    EXPECT_FALSE(movie->ProcessMouseEvent(tavra::MouseEvent::Up, 90, 90));
    EXPECT_EQ(button->GetColor(), tavra::Color(255, 0, 255, 255));
    const std::vector<window::Message> requests = TakeRenderRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].wParam, 0u);
    EXPECT_EQ(requests[0].lParam, reinterpret_cast<window::LPARAM>(movie.get()));

    const int before = stage.frames;
    Pass();
    EXPECT_EQ(stage.frames, before + 1);
    EXPECT_TRUE(Near(stage.Pixel(90, 90), kMagenta)) << stage.Pixel(90, 90);
    // The rest of the picture is as before.
    EXPECT_TRUE(Near(stage.Pixel(350, 55), kYellow)) << stage.Pixel(350, 55);
    EXPECT_TRUE(Near(stage.Pixel(150, 270), kGreen)) << stage.Pixel(150, 270);
    EXPECT_TRUE(Near(stage.Pixel(200, 90), kBlack)) << stage.Pixel(200, 90);
    EXPECT_TRUE(g_traces.empty()) << std::string(g_traces[0].begin(), g_traces[0].end());
}

TEST_F(PlayTest, AScriptTexturesASpriteFromAFileBesideTheMovie)
{
    ASSERT_NO_FATAL_FAILURE(FirstFrame());
    tavra::GLESSprite2D *swap = SpriteNamed(u"swap");
    ASSERT_NE(swap, nullptr);
    EXPECT_FALSE(swap->IsTextureSet());

    EXPECT_TRUE(movie->ProcessMouseEvent(tavra::MouseEvent::Down, 350, 250));
    movie->ProcessMouseEvent(tavra::MouseEvent::Up, 350, 250);
    EXPECT_TRUE(swap->IsTextureSet());
    EXPECT_EQ(TakeRenderRequests().size(), 1u);
    Pass();
    EXPECT_TRUE(Near(stage.Pixel(350, 215), kYellow)) << stage.Pixel(350, 215);
    EXPECT_TRUE(Near(stage.Pixel(350, 285), kBlue)) << stage.Pixel(350, 285);
    EXPECT_TRUE(g_traces.empty()) << std::string(g_traces[0].begin(), g_traces[0].end());
}

} // namespace
