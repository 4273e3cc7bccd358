// Needs an X display for the on-screen window (CI runs the tests under Xvfb).
#include "tavra/include/GLESStage.h"

#include "platform/display/Display.h"
#include "platform/window/Window.h"
#include "tavra/include/Debug.h"
#include "tavra/include/RenderContext.h"
#include "tests/support/TraceCollector.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testsupport::CollectTrace;
using testsupport::g_traces;

// What the eglChooseConfig seam below does with a call. Real hands it on unchanged, NoMatch
// answers it without asking the library, and BadAttribute lets the library itself refuse an
// attribute list, so that eglGetError then reports a real error.
enum class ChooseMode { Real, NoMatch, BadAttribute };
ChooseMode g_chooseMode = ChooseMode::Real;
// Counts what goes through the eglTerminate seam. SetUp sets it back to zero, so a test counts
// from its own start.
int g_terminateCalls = 0;

// RTLD_NEXT looks for the symbol after this program in the search order, which finds the EGL
// library's own function. A plain lookup of the name would find the seam again and call itself
// without end. Fn has to be the exact type of the named function, as the cast checks nothing.
template <class Fn>
Fn Next(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Seams over the EGL library for this program: they pass every call through
// unless a test asks for a failure.
extern "C" EGLBoolean eglChooseConfig(EGLDisplay display, const EGLint *attributes, EGLConfig *configs, EGLint size,
                                      EGLint *count)
{
    // Looked up at the first call and kept for the later ones.
    static const auto real = Next<decltype(&eglChooseConfig)>("eglChooseConfig");
    switch (g_chooseMode) {
    case ChooseMode::NoMatch:
        *count = 0;
        // EGL treats "nothing matches" as a successful call with a count of zero, so no EGL error
        // is set. The stage has to look at the count as well as the result.
        return EGL_TRUE;
    case ChooseMode::BadAttribute: {
        // The caller's attributes are put aside for a list the library rejects; EGL_NONE ends it
        // as EGL requires.
        const EGLint bad[] = {0x7FFF0001, 0, EGL_NONE};
        return real(display, bad, configs, size, count);
    }
    case ChooseMode::Real:
        break;
    }
    return real(display, attributes, configs, size, count);
}

extern "C" EGLBoolean eglTerminate(EGLDisplay display)
{
    static const auto real = Next<decltype(&eglTerminate)>("eglTerminate");
    ++g_terminateCalls;
    return real(display);
}

namespace {

using namespace platform::window;


// The four bytes lie in the order GL_RGBA with GL_UNSIGNED_BYTE writes them, so glReadPixels can
// fill the struct directly. Reordering the members would swap the channels.
struct Pixel {
    GLubyte r, g, b, a;
};

// y counts from the bottom row, as GL does. The pixel starts as zeros and a refused read leaves it
// so, which looks like black; the frame test therefore also checks glGetError.
Pixel ReadPixel(int x, int y)
{
    Pixel pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

// Covers the whole viewport as long as both matrices are the identity and the vertex array is
// enabled: the corners are -1 and 1 in 16.16 fixed point, where 0x10000 is 1.0.
void FillRed()
{
    // Static because glVertexPointer keeps the address and not the values; GL still points here
    // after the function returns.
    static const GLfixed quad[] = {-0x10000, -0x10000, 0x10000, -0x10000, -0x10000, 0x10000, 0x10000, 0x10000};
    glColor4x(0x10000, 0, 0, 0x10000);
    glVertexPointer(2, GL_FIXED, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

class GLESStageTest : public ::testing::Test {
protected:
    // The seams' globals outlive a test, so they are put back before the next one. The trace
    // handler is connected before a stage exists, so what a stage says while it starts is caught.
    void SetUp() override
    {
        g_traces.clear();
        g_chooseMode = ChooseMode::Real;
        g_terminateCalls = 0;
        tavra::Debug::OnTrace.Connect(&CollectTrace);
        RegisterClass(kClass, DefWindowProc);
    }
    void TearDown() override
    {
        tavra::Debug::OnTrace.Disconnect(&CollectTrace);
        // The stages are locals of the test bodies and are gone by now, so the windows outlive
        // them. The class goes last, once no window of it is left.
        for (HWND window : windows)
            DestroyWindow(window);
        UnregisterClass(kClass);
        g_chooseMode = ChooseMode::Real;
    }

    // Gives null when the window cannot be made and leaves the verdict to the caller: without
    // DISPLAY the test is skipped, with it the missing window is a failure.
    HWND OnScreenWindow()
    {
        HWND window = CreateWindow(kClass, {.title = u"Stage", .width = kWidth, .height = kHeight, .onScreen = true});
        if (window)
            windows.push_back(window);
        return window;
    }

    // The first trace that starts with the text, and whether an assertion follows it.
    bool TracedWithAssertion(const std::u16string &start, std::u16string *found = nullptr)
    {
        // The search ends at the first trace with this start, whatever follows it. A later match
        // with an assertion behind it does not count.
        for (size_t i = 0; i < g_traces.size(); ++i) {
            // rfind from position 0 can match at the very start only, so this is a prefix test
            // that does not scan the rest of the trace.
            if (g_traces[i].rfind(start, 0) != 0)
                continue;
            if (found)
                *found = g_traces[i];
            return i + 1 < g_traces.size() && g_traces[i + 1].find(u"ASSERT FAIL!") == 0 &&
                   g_traces[i + 1].find(u" - false in ") != std::u16string::npos &&
                   g_traces[i + 1].find(u"GLESStage") != std::u16string::npos;
        }
        return false;
    }

    static constexpr const char16_t *kClass = u"GLESStageTestWindow";
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;
    // The windows TearDown destroys; a test that makes one by itself has to add it here.
    std::vector<HWND> windows;
};

TEST_F(GLESStageTest, DestroyedWithoutInitializeMakesNoEglCall)
{
    {
        tavra::GLESStage stage;
        EXPECT_EQ(stage.GetDisplay(), EGL_NO_DISPLAY);
        EXPECT_EQ(stage.GetSurface(), EGL_NO_SURFACE);
        EXPECT_EQ(stage.GetContext(), EGL_NO_CONTEXT);
    }
    // Read after the scope has closed, so the destructor's calls are in the count.
    EXPECT_EQ(g_terminateCalls, 0);
}

TEST_F(GLESStageTest, InitializesOnAWindowAndFramesInTheClearColour)
{
    HWND window = OnScreenWindow();
    if (!window) {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        FAIL() << "no on-screen window";
    }
    tavra::GLESStage stage;
    ASSERT_TRUE(stage.Initialize(window)) << (g_traces.empty() ? std::string() : std::string(g_traces[0].begin(), g_traces[0].end()));
    EXPECT_TRUE(g_traces.empty());
    EXPECT_EQ(stage.GetWindow(), window);
    EXPECT_EQ(eglGetCurrentContext(), stage.GetContext());

    // Starts as ones, so a query that wrote nothing could not pass for a clear colour of zeros.
    GLfixed clear[4] = {1, 1, 1, 1};
    glGetFixedv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] | clear[1] | clear[2] | clear[3], 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DITHER));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    GLint value = 0;
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CCW);
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    // A surface whose alpha is not written keeps it opaque, as a window's is.
    GLboolean writeMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, writeMask);
    // The clear colour has alpha 0, which can be read back just where the surface has alpha bits
    // and the mask lets them be written. In the other cases a read gives 255.
    const GLubyte clearAlpha = alphaBits > 0 && writeMask[3] ? 0 : 255;

    tavra::RenderContext context;
    *context.GetSurfaceRect() = tavra::Rect(0, 0, kWidth, kHeight);
    for (int frame = 0; frame < 2; ++frame) {
        // Red first: black pixels after BeginScene then prove that it cleared, and not that the
        // surface was black already.
        FillRed();
        const Pixel red = ReadPixel(kWidth / 2, kHeight / 2);
        ASSERT_EQ(red.r, 255);
        ASSERT_EQ(red.g, 0);
        // A mask left open by the previous frame must not limit the clear.
        glEnable(GL_SCISSOR_TEST);
        // A one-pixel scissor in the corner. If the clear obeyed it, the centre and the far corner
        // read below would still be red.
        glScissor(0, 0, 1, 1);

        EXPECT_TRUE(stage.BeginScene(&context));
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        for (const auto &[x, y] : {std::pair{0, 0}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 1}}) {
            const Pixel pixel = ReadPixel(x, y);
            EXPECT_EQ(pixel.r, 0) << x << "," << y;
            EXPECT_EQ(pixel.g, 0);
            EXPECT_EQ(pixel.b, 0);
            EXPECT_EQ(pixel.a, clearAlpha);
        }
        EXPECT_TRUE(stage.EndScene());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(GLESStageTest, NoMatchingConfigurationIsAFailure)
{
    HWND window = OnScreenWindow();
    if (!window && !std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    ASSERT_NE(window, nullptr);
    g_chooseMode = ChooseMode::NoMatch;
    {
        tavra::GLESStage stage;
        EXPECT_FALSE(stage.Initialize(window));
        EXPECT_EQ(stage.GetSurface(), EGL_NO_SURFACE) << "nothing is made from a configuration that is not there";
        std::u16string trace;
        EXPECT_TRUE(TracedWithAssertion(u"[tavra] eglChooseConfig failed: 0 - eglGetError Returned: ", &trace));
        EXPECT_EQ(trace, u"[tavra] eglChooseConfig failed: 0 - eglGetError Returned: 12288\n");
    }
    // The stage has been destroyed by now. A failed Initialize still leaves a display to end, and
    // it is ended exactly once.
    EXPECT_EQ(g_terminateCalls, 1);
}

TEST_F(GLESStageTest, AConfigurationErrorIsTracedWithTheEglError)
{
    HWND window = OnScreenWindow();
    if (!window && !std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    ASSERT_NE(window, nullptr);
    g_chooseMode = ChooseMode::BadAttribute;
    tavra::GLESStage stage;
    EXPECT_FALSE(stage.Initialize(window));
    std::u16string trace;
    EXPECT_TRUE(TracedWithAssertion(u"[tavra] eglChooseConfig failed: ", &trace));
    EXPECT_EQ(trace, u"[tavra] eglChooseConfig failed: 0 - eglGetError Returned: " + std::u16string(u"12292") + u"\n")
        << "EGL_BAD_ATTRIBUTE";
}

TEST_F(GLESStageTest, ASurfaceThatCannotBeMadeFailsAndTheDisplayIsStillReleased)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    OnScreenWindow(); // the display EGL works on
    // Made without onScreen, so the stage has a window handle to work with but EGL refuses to make
    // a surface on it.
    HWND hidden = CreateWindow(kClass);
    ASSERT_NE(hidden, nullptr);
    windows.push_back(hidden);
    {
        tavra::GLESStage stage;
        EXPECT_FALSE(stage.Initialize(hidden));
        // The failure lies between two steps: the display is already open and the context is not
        // made yet. The destructor has to end the first without the second, which the count below
        // checks.
        EXPECT_NE(stage.GetDisplay(), EGL_NO_DISPLAY);
        EXPECT_EQ(stage.GetContext(), EGL_NO_CONTEXT);
        std::u16string trace;
        EXPECT_TRUE(TracedWithAssertion(u"[tavra] eglCreateWindowSurface failed - eglGetError Returned: ", &trace));
        EXPECT_EQ(trace, u"[tavra] eglCreateWindowSurface failed - eglGetError Returned: 12299\n") << "EGL_BAD_NATIVE_WINDOW";
    }
    EXPECT_EQ(g_terminateCalls, 1);
}

} // namespace
