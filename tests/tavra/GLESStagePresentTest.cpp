// What a stage's frames look like in the window, read back through the X server as
// a screenshot is: through shared memory where the server offers it, through the
// window surface where it does not. Needs an X display (CI runs the tests under Xvfb).
#include "tavra/include/GLESStage.h"

#include "platform/display/Display.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTable.h"
#include "tavra/include/Debug.h"
#include "tavra/include/Image.h"
#include "tavra/include/TextureResource.h"
#include "tavra/include/RenderContext.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TraceCollector.h"
#include "tests/support/WindowPixels.h"

#include <GLES/gl.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace stagepresenttest {

using namespace platform::window;
using testsupport::CollectTrace;
using testsupport::g_traces;

constexpr const char16_t *kClass = u"GLESStagePresentTestWindow";
constexpr int kWidth = 80;
constexpr int kHeight = 60;

// The window's pixel as the X server holds it (0xRRGGBB), read on a connection of
// the test's own.
class ServerReader {
public:
    ServerReader() : m_display(XOpenDisplay(nullptr)) {}
    ~ServerReader()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool Ready() const { return m_display != nullptr; }
    std::uint32_t Pixel(unsigned long window, int x, int y) { return testsupport::WindowPixel(m_display, window, x, y); }
    // Until the server shows the colour there (the frame reaches it in its own time).
    bool WaitForPixel(unsigned long window, int x, int y, std::uint32_t colour)
    {
        return testsupport::WaitForWindowPixel(m_display, window, x, y, colour);
    }

private:
    Display *m_display;
};

// A frame: red over the top half of the surface, blue under it.
void DrawHalves(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    static const GLfixed top[] = {-0x10000, 0, 0x10000, 0, -0x10000, 0x10000, 0x10000, 0x10000};
    static const GLfixed bottom[] = {-0x10000, -0x10000, 0x10000, -0x10000, -0x10000, 0, 0x10000, 0};
    glVertexPointer(2, GL_FIXED, 0, top);
    glColor4x(0x10000, 0, 0, 0x10000);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glVertexPointer(2, GL_FIXED, 0, bottom);
    glColor4x(0, 0, 0x10000, 0x10000);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

class StagePresent : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_traces.clear();
        tavra::Debug::OnTrace.Connect(&CollectTrace);
        RegisterClass(kClass, DefWindowProc);
    }
    void TearDown() override
    {
        tavra::Debug::OnTrace.Disconnect(&CollectTrace);
        if (window)
            DestroyWindow(window);
        UnregisterClass(kClass);
    }

    // A frame drawn on the stage and what the window then shows, top and bottom.
    void ExpectFrameShown(tavra::GLESStage &stage, int width, int height)
    {
        ServerReader reader;
        ASSERT_TRUE(reader.Ready());
        tavra::RenderContext context;
        *context.GetSurfaceRect() = tavra::Rect(0, 0, width, height);
        ASSERT_TRUE(stage.BeginScene(&context));
        // Blending that reads the target's alpha finds it opaque, as in a window,
        // also right after the clear to transparent black.
        GLubyte pixel[4] = {};
        glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        GLint alphaBits = 0;
        glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
        if (alphaBits > 0) {
            EXPECT_EQ(pixel[3], 255);
        }
        DrawHalves(width, height);
        if (alphaBits > 0) {
            // Drawing leaves it opaque, even a draw that would write a transparent alpha.
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ZERO);
            static const GLfixed top[] = {-0x10000, 0, 0x10000, 0, -0x10000, 0x10000, 0x10000, 0x10000};
            glVertexPointer(2, GL_FIXED, 0, top);
            glColor4x(0x10000, 0, 0, 0);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glDisable(GL_BLEND);
            glReadPixels(width / 2, height * 3 / 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            EXPECT_EQ(pixel[3], 255) << "after a draw";
            EXPECT_EQ(pixel[0], 255);
        }
        ASSERT_TRUE(stage.EndScene());
        const unsigned long native = platform::display::NativeWindow(window);
        EXPECT_TRUE(reader.WaitForPixel(native, width / 2, height - 1, 0x0000FF)) << "blue along the bottom";
        EXPECT_EQ(reader.Pixel(native, width / 2, 0), 0xFF0000u) << "red along the top";
        EXPECT_EQ(reader.Pixel(native, 0, height / 2 - 1), 0xFF0000u);
        EXPECT_EQ(reader.Pixel(native, width - 1, height / 2), 0x0000FFu);
    }

    // Opens the process's video on an X server of the test's own (kept for the
    // process's life, as the video is).
    void UsePrivateServer(const std::vector<std::string> &extra = {})
    {
        static std::unique_ptr<testsupport::PrivateXServer> server;
        server = std::make_unique<testsupport::PrivateXServer>(extra);
        ASSERT_TRUE(server->Ready()) << server->Error();
        setenv("DISPLAY", server->Name().c_str(), 1);
    }

    // The process's video on a server of the test's own, unless it is open already
    // (in a run of the whole program, on the shared one).
    void UseOwnServerUnlessOpen()
    {
        if (!platform::display::NativeDisplay() && std::getenv("DISPLAY")) {
            ASSERT_NO_FATAL_FAILURE(UsePrivateServer());
        }
    }

    // An on-screen window; the test is skipped without an X display.
    void OpenWindow()
    {
        window = CreateWindow(kClass, {.title = u"Stage", .width = kWidth, .height = kHeight, .onScreen = true});
        if (!window) {
            if (!std::getenv("DISPLAY"))
                GTEST_SKIP() << "no X display";
            FAIL() << "no on-screen window";
        }
    }

    HWND window = nullptr;
};

// Runs in a process of its own (see test.cmake), on a server of its own: on the
// shared server of a parallel run, another program's window over this one would be
// what the server reads back. Run with the rest of the program, it uses the shared one.
TEST_F(StagePresent, TheWindowShowsTheFrameThroughSharedMemoryAndFollowsItsSize)
{
    ASSERT_NO_FATAL_FAILURE(UseOwnServerUnlessOpen());
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    if (IsSkipped())
        return;
    tavra::GLESStage stage;
    ASSERT_TRUE(stage.Initialize(window));
    EXPECT_TRUE(g_traces.empty()) << "the server offers shared memory: nothing to say";
    EGLint width = 0;
    ASSERT_TRUE(eglQuerySurface(stage.GetDisplay(), stage.GetSurface(), EGL_WIDTH, &width));
    EXPECT_EQ(width, kWidth) << "drawn off-screen at the window's size";
    GLint redBits = 0;
    glGetIntegerv(GL_RED_BITS, &redBits);
    EXPECT_EQ(redBits, 8) << "the window's own format";
    for (int frame = 0; frame < 3; ++frame)
        ExpectFrameShown(stage, kWidth, kHeight);

    // A window that grows (a turn to landscape) gets frames of its new size.
    {
        Display *display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XResizeWindow(display, platform::display::NativeWindow(window), kWidth * 2, kHeight);
        XCloseDisplay(display);
        WindowTable::Instance().SetSize(window, kWidth * 2, kHeight);
    }
    int clientWidth = 0, clientHeight = 0;
    ASSERT_TRUE(platform::display::ClientSize(window, clientWidth, clientHeight));
    ASSERT_EQ(clientWidth, kWidth * 2);
    ExpectFrameShown(stage, clientWidth, clientHeight);
    ASSERT_TRUE(eglQuerySurface(stage.GetDisplay(), stage.GetSurface(), EGL_WIDTH, &width));
    EXPECT_EQ(width, kWidth * 2);
}

// Runs in a process of its own (see test.cmake): the GL driver starts on a thread
// ahead of everything else, as the shell starts it, while the window is made.
TEST_F(StagePresent, ADisplayStartedAheadShowsTheFramesAsAnyOther)
{
    // The server first: choosing it changes the environment, which the driver reads.
    ASSERT_NO_FATAL_FAILURE(UseOwnServerUnlessOpen());
    tavra::GLESStage::StartDisplayAhead();
    // Asked again while it runs: one start.
    tavra::GLESStage::StartDisplayAhead();
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    if (IsSkipped())
        return;
    {
        tavra::GLESStage stage;
        ASSERT_TRUE(stage.Initialize(window));
        EXPECT_TRUE(g_traces.empty()) << "drawn off-screen, as without the start ahead";
        ExpectFrameShown(stage, kWidth, kHeight);
    }
    // The stage ended the display it found started; a later start ahead and stage
    // start it again.
    tavra::GLESStage::StartDisplayAhead();
    tavra::GLESStage stage;
    ASSERT_TRUE(stage.Initialize(window));
    ExpectFrameShown(stage, kWidth, kHeight);
}

// Runs in a process of its own (see test.cmake), as the shell starts: the driver
// starts ahead, the stage is prepared, and the movies load before Initialize. A
// picture one of them makes on the way (a script's) starts the stage then.
TEST_F(StagePresent, APictureMadeBeforeInitializeStartsThePreparedStage)
{
    ASSERT_NO_FATAL_FAILURE(UseOwnServerUnlessOpen());
    tavra::GLESStage::StartDisplayAhead();
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    if (IsSkipped())
        return;
    static const std::uint8_t white[4 * 4 * 4] = {255, 255, 255, 255};
    tavra::SPTextureResource texture;

    // Nothing prepared: no context, and the picture is refused, not made on none.
    EXPECT_FALSE(tavra::GLESStage::EnsureContext());
    EXPECT_FALSE(tavra::Image::CreateTexture(GL_RGBA, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, white, texture));
    EXPECT_FALSE(texture);
    {
        // A prepared stage that ends before anything asked for it leaves nothing behind.
        tavra::GLESStage gone;
        gone.Prepare(window);
    }
    EXPECT_FALSE(tavra::GLESStage::EnsureContext());
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);

    tavra::GLESStage stage;
    stage.Prepare(window);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << "preparing waits for nothing";
    ASSERT_TRUE(tavra::Image::CreateTexture(GL_RGBA, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, white, texture));
    ASSERT_TRUE(texture);
    EXPECT_NE(stage.GetContext(), EGL_NO_CONTEXT);
    EXPECT_EQ(eglGetCurrentContext(), stage.GetContext());
    EXPECT_TRUE(glIsTexture(texture->GetName()));
    // Initialize gives the outcome of the start the picture made, and starts nothing again.
    const EGLContext context = stage.GetContext();
    ASSERT_TRUE(stage.Initialize(window));
    EXPECT_EQ(stage.GetContext(), context);
    EXPECT_TRUE(g_traces.empty()) << "drawn off-screen";
    ExpectFrameShown(stage, kWidth, kHeight);
    // Once initialized, the stage is no longer waiting to be started by a picture.
    texture.reset();
    eglMakeCurrent(stage.GetDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    EXPECT_FALSE(tavra::GLESStage::EnsureContext());
}

// Runs in a process of its own (see test.cmake): the process's video opens on a
// server without shared memory.
TEST_F(StagePresent, WithoutSharedMemoryTheWindowSurfaceShowsTheFrameAndSaysWhy)
{
    if (platform::display::NativeDisplay())
        GTEST_SKIP() << "the process's video is open already: run this test alone";
    ASSERT_NO_FATAL_FAILURE(UsePrivateServer({"-extension", "MIT-SHM"}));

    window = CreateWindow(kClass, {.title = u"Stage", .width = kWidth, .height = kHeight, .onScreen = true});
    ASSERT_NE(window, nullptr);
    tavra::GLESStage stage;
    ASSERT_TRUE(stage.Initialize(window));
    ASSERT_FALSE(g_traces.empty());
    EXPECT_EQ(g_traces[0], u"[tavra] Frames go through the window surface: the X server offers no shared memory\n");
    ExpectFrameShown(stage, kWidth, kHeight);
}

} // namespace stagepresenttest
