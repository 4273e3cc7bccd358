// A stage's depth buffer: frames drawn off-screen have none until a draw tests depth,
// and from that draw on depth tests keep the nearer sprite, in the frame drawn and in
// what the window shows. Needs an X display (CI runs the tests under Xvfb); run in a
// process of their own (see test.cmake), the tests read their window on an X server
// of their own, where no other program's window covers it.
#include "tavra/include/GLESStage.h"

#include "platform/display/Display.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTable.h"
#include "tests/support/PrivateXServer.h"
#include "tests/tavra/SpriteFixture.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

// Last: its macros name what the engine's headers use.
#include "tests/support/WindowPixels.h"

namespace stagedepthtest {

using namespace platform::window;
using rendertest::kBlack;
using rendertest::kBlue;
using rendertest::kGreen;
using rendertest::kRed;
using rendertest::MakeSprite;
using rendertest::Rgb;
using tavra::Color;
using tavra::GLESSprite2D;

constexpr const char16_t *kClass = u"GLESStageDepthTestWindow";
// The default 2D camera's picture: scene x 0..480, y 0..-640.
constexpr int kWidth = 480;
constexpr int kHeight = 640;

class StageDepth : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        // On a shared server another program's window may lie over this one: what it
        // covers, the server neither keeps nor reads back, and a frame put meanwhile is
        // lost there. The process's video opens on a server of the test's own, unless
        // it is open already (in a run of the whole program, on the shared one).
        if (!platform::display::NativeDisplay()) {
            static std::unique_ptr<testsupport::PrivateXServer> server;
            if (!server) {
                server = std::make_unique<testsupport::PrivateXServer>();
                ASSERT_TRUE(server->Ready()) << server->Error();
            }
            setenv("DISPLAY", server->Name().c_str(), 1);
        }
        RegisterClass(kClass, DefWindowProc);
        m_window = CreateWindow(kClass, {.title = u"Depth", .width = kWidth, .height = kHeight, .onScreen = true});
        ASSERT_NE(m_window, nullptr);
        m_stage = std::make_unique<tavra::GLESStage>();
        ASSERT_TRUE(m_stage->Initialize(m_window));
        *m_context.GetSurfaceRect() = tavra::Rect(0, 0, kWidth, kHeight);
        m_x = XOpenDisplay(nullptr);
        ASSERT_NE(m_x, nullptr);
        // What is put to a window before the server maps it is lost: the first frame
        // is drawn once it can be seen, and must then show as it is.
        ASSERT_TRUE(WaitForGeometry(kWidth, kHeight)) << "the window was never mapped";
    }

    // Until the server has the window mapped at that size, at most a few seconds.
    bool WaitForGeometry(int width, int height) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(m_x, platform::display::NativeWindow(m_window), &attributes) &&
                attributes.map_state == IsViewable && attributes.width == width && attributes.height == height)
                return true;
            std::this_thread::yield();
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    void TearDown() override
    {
        m_stage.reset();
        if (m_window)
            DestroyWindow(m_window);
        UnregisterClass(kClass);
        if (m_x)
            XCloseDisplay(m_x);
    }

    // The nodes under a default 2D camera, in drawing order.
    static void Build(rendertest::Scene &scene, std::initializer_list<tavra::Node *> nodes)
    {
        auto *camera = new tavra::GLESOrthographicCamera;
        scene.Attach(camera);
        for (tavra::Node *node : nodes)
            camera->Attach(node);
    }

    // One frame of the scene; the picture as drawn, kept before it is presented.
    void Frame(rendertest::Scene &scene)
    {
        tavra::DisplayList &list = scene.Update();
        ASSERT_TRUE(m_stage->BeginScene(&m_context));
        for (tavra::Node *node : list) {
            if (node->GetEffectiveVisibility())
                node->Render(&m_context);
        }
        m_picture.assign(std::size_t(kWidth) * kHeight * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_picture.data());
        ASSERT_TRUE(m_stage->EndScene());
        glDisable(GL_DEPTH_TEST);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // x, y from the top-left corner of the last frame drawn.
    Rgb Pixel(int x, int y) const
    {
        const std::size_t at = (std::size_t(kHeight - 1 - y) * kWidth + std::size_t(x)) * 4;
        return {m_picture[at], m_picture[at + 1], m_picture[at + 2]};
    }

    // x, y from the top-left corner of what the stage holds now, between frames (as a
    // script's picture of the screen reads it).
    static Rgb HeldPixel(int x, int y)
    {
        GLubyte pixel[4] = {};
        glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2]};
    }

    // Until the window shows the colour at x, y (the frame reaches the server in its own
    // time). Each frame is presented once: a frame the window never shows fails.
    bool Shows(int x, int y, Rgb colour) const
    {
        const unsigned long rgb = (unsigned long)(colour.r) << 16 | (unsigned long)(colour.g) << 8 | colour.b;
        return testsupport::WaitForWindowPixel(m_x, platform::display::NativeWindow(m_window), x, y, rgb);
    }

    // The depth bits of what the stage draws into, and of the configuration of its surface.
    static GLint DepthBits()
    {
        GLint bits = -1;
        glGetIntegerv(GL_DEPTH_BITS, &bits);
        return bits;
    }
    EGLint SurfaceDepthSize() const
    {
        EGLint id = 0, count = 0, size = -1;
        EGLConfig config = nullptr;
        eglQuerySurface(m_stage->GetDisplay(), m_stage->GetSurface(), EGL_CONFIG_ID, &id);
        const EGLint byId[] = {EGL_CONFIG_ID, id, EGL_NONE};
        if (eglChooseConfig(m_stage->GetDisplay(), byId, &config, 1, &count) && count == 1)
            eglGetConfigAttrib(m_stage->GetDisplay(), config, EGL_DEPTH_SIZE, &size);
        return size;
    }

    HWND m_window = nullptr;
    std::unique_ptr<tavra::GLESStage> m_stage;
    tavra::RenderContext m_context;
    std::vector<GLubyte> m_picture;
    Display *m_x = nullptr;
};

TEST_F(StageDepth, FramesThatTestNoDepthHaveNoDepthBuffer)
{
    rendertest::Scene scene;
    Build(scene, {MakeSprite(Color(255, 0, 0, 255), 0, 0, 100, 100), MakeSprite(Color(0, 255, 0, 255), 50, 0, 100, 100)});
    ASSERT_NO_FATAL_FAILURE(Frame(scene));
    EXPECT_TRUE(Shows(75, 50, kGreen)) << "the first frame";
    for (int frame = 1; frame < 3; ++frame)
        ASSERT_NO_FATAL_FAILURE(Frame(scene));
    EXPECT_EQ(Pixel(75, 50), kGreen);
    EXPECT_EQ(HeldPixel(75, 50), kGreen) << "the frame shown is kept";
    EXPECT_EQ(DepthBits(), 0);
    EXPECT_EQ(SurfaceDepthSize(), 0);
    EXPECT_TRUE(Shows(75, 50, kGreen));
}

TEST_F(StageDepth, DepthTestsKeepTheNearerSpriteFromTheFirstFrameThatNeedsThem)
{
    // The default view maps larger scene z to nearer depths: z 0.5 is in front of z 0.
    // A plain backdrop is drawn before the first draw that tests depth, and must stay.
    struct Case {
        int function;
        Rgb overlap;
        Rgb fartherAlone;
    } const cases[] = {{GL_LESS, kRed, kGreen}, {GL_NEVER, kBlue, kBlue}, {GL_ALWAYS, kGreen, kGreen}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        // A stage of its own for each: the first frame that needs depth is the one tested.
        TearDown();
        SetUp();
        rendertest::Scene scene;
        GLESSprite2D *backdrop = MakeSprite(Color(0, 0, 255, 255), 0, 0, 300, 300);
        GLESSprite2D *nearer = MakeSprite(Color(255, 0, 0, 255), 0, 0, 100, 100);
        nearer->GetPosition() = rendertest::At(0, 0, 0.5);
        GLESSprite2D *farther = MakeSprite(Color(0, 255, 0, 255), 50, 0, 100, 100);
        nearer->GetDepthWrite() = c.function;
        farther->GetDepthWrite() = c.function;
        Build(scene, {backdrop, nearer, farther});

        ASSERT_NO_FATAL_FAILURE(Frame(scene));
        EXPECT_EQ(Pixel(75, 50), c.overlap);
        EXPECT_EQ(Pixel(125, 50), c.fartherAlone);
        EXPECT_EQ(Pixel(200, 200), kBlue) << "the backdrop drawn before depth was needed";
        EXPECT_EQ(Pixel(400, 400), kBlack);
        EXPECT_EQ(DepthBits(), 16);
        EXPECT_EQ(HeldPixel(75, 50), c.overlap) << "the frame shown is kept";
        EXPECT_TRUE(Shows(75, 50, c.overlap));
        EXPECT_TRUE(Shows(200, 200, kBlue));
        EXPECT_TRUE(Shows(400, 400, kBlack));
        const std::vector<GLubyte> first = m_picture;

        // The frames after it draw the same picture, with depth cleared at each start.
        ASSERT_NO_FATAL_FAILURE(Frame(scene));
        EXPECT_TRUE(m_picture == first) << "the next frame differs";
        // And one whose sprites test no depth draws as before.
        nearer->GetDepthWrite() = 0;
        farther->GetDepthWrite() = 0;
        ASSERT_NO_FATAL_FAILURE(Frame(scene));
        EXPECT_EQ(Pixel(75, 50), kGreen);
        EXPECT_TRUE(Shows(75, 50, kGreen));
    }
}

TEST_F(StageDepth, AResizedWindowKeepsItsDepthBuffer)
{
    rendertest::Scene scene;
    GLESSprite2D *nearer = MakeSprite(Color(255, 0, 0, 255), 0, 0, 100, 100);
    nearer->GetPosition() = rendertest::At(0, 0, 0.5);
    GLESSprite2D *farther = MakeSprite(Color(0, 255, 0, 255), 50, 0, 100, 100);
    nearer->GetDepthWrite() = GL_LESS;
    farther->GetDepthWrite() = GL_LESS;
    Build(scene, {nearer, farther});
    ASSERT_NO_FATAL_FAILURE(Frame(scene));
    ASSERT_EQ(Pixel(75, 50), kRed);
    EXPECT_TRUE(Shows(75, 50, kRed));

    // A wider window (a turn to landscape): frames of its size, depth tested as before.
    XResizeWindow(m_x, platform::display::NativeWindow(m_window), kWidth + 64, kHeight);
    XSync(m_x, False);
    ASSERT_TRUE(WaitForGeometry(kWidth + 64, kHeight));
    platform::window::WindowTable::Instance().SetSize(m_window, kWidth + 64, kHeight);
    // Turned blue: the window shows blue only once a frame after the resize reaches it.
    nearer->SetColor(Color(0, 0, 255, 255));
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_NO_FATAL_FAILURE(Frame(scene));
        EXPECT_EQ(Pixel(75, 50), kBlue);
        EXPECT_EQ(Pixel(125, 50), kGreen);
        EXPECT_EQ(DepthBits(), 16);
        // Each frame as the window shows it, the first after the resize too.
        EXPECT_TRUE(Shows(75, 50, kBlue));
        EXPECT_TRUE(Shows(125, 50, kGreen));
        EXPECT_TRUE(Shows(kWidth + 32, 50, kBlack));
    }
    EGLint width = 0;
    ASSERT_TRUE(eglQuerySurface(m_stage->GetDisplay(), m_stage->GetSurface(), EGL_WIDTH, &width));
    EXPECT_EQ(width, kWidth + 64);
}

} // namespace stagedepthtest
