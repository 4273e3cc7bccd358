// What a frame leaves allocated once it is shown: the driver's memory for drawing it
// must not stay with a still page. Needs an X display (CI runs the tests under Xvfb).
#include "tavra/include/GLESStage.h"

#include "platform/window/Window.h"
#include "tavra/include/RenderContext.h"
#include "tests/support/SanitizerBuild.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>


namespace {

using namespace platform::window;

constexpr const char16_t *kClass = u"GLESStageFrameMemoryTestWindow";
constexpr int kWidth = 160;
constexpr int kHeight = 120;

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

class GLESStageFrameMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef TRELIN_TEST_SANITIZER_HEAP
        GTEST_SKIP() << "the sanitizer's heap does not report what the C library's holds";
#endif
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        RegisterClass(kClass, DefWindowProc);
    }
    void TearDown() override
    {
        if (!m_textures.empty())
            glDeleteTextures(GLsizei(m_textures.size()), m_textures.data());
        m_stage.reset();
        if (m_window)
            DestroyWindow(m_window);
        UnregisterClass(kClass);
    }

    bool Start()
    {
        m_window = CreateWindow(kClass, {.title = u"Frames", .width = kWidth, .height = kHeight, .onScreen = true});
        m_stage = std::make_unique<tavra::GLESStage>();
        if (!m_window || !m_stage->Initialize(m_window))
            return false;
        *m_context.GetSurfaceRect() = tavra::Rect(0, 0, kWidth, kHeight);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return true;
    }

    void MakeTextures(int count)
    {
        m_textures.resize(size_t(count));
        glGenTextures(count, m_textures.data());
        const std::vector<GLubyte> coverage(16 * 16, 0x80);
        for (GLuint name : m_textures) {
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 16, 16, 0, GL_ALPHA, GL_UNSIGNED_BYTE, coverage.data());
        }
    }

    // A frame of `draws` small quads; with `textured`, each with its own texture (each a
    // change of the drawing state, as a page of texts is), else all one plain colour.
    void Frame(int draws, bool textured)
    {
        ASSERT_TRUE(m_stage->BeginScene(&m_context));
        static const GLfixed coords[] = {0, 0, 0, 0x10000, 0x10000, 0, 0x10000, 0x10000};
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4x(0x10000, 0x10000, 0x10000, 0x10000);
        glTexCoordPointer(2, GL_FIXED, 0, coords);
        if (textured) {
            glEnable(GL_TEXTURE_2D);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        } else {
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        std::vector<GLfixed> positions(size_t(draws) * 8);
        for (int i = 0; i < draws; ++i) {
            const GLfixed x0 = -0x10000 + GLfixed(i % 8) * 0x4000, y0 = -0x10000 + GLfixed(i / 8) * 0x4000;
            const GLfixed x1 = x0 + 0x3000, y1 = y0 + 0x3000;
            GLfixed *quad = &positions[size_t(i) * 8];
            const GLfixed corners[] = {x0, y0, x0, y1, x1, y0, x1, y1};
            std::copy(std::begin(corners), std::end(corners), quad);
            if (textured)
                glBindTexture(GL_TEXTURE_2D, m_textures[size_t(i) % m_textures.size()]);
            glVertexPointer(2, GL_FIXED, 0, quad);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        ASSERT_TRUE(m_stage->EndScene());
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    HWND m_window = nullptr;
    std::unique_ptr<tavra::GLESStage> m_stage;
    tavra::RenderContext m_context;
    std::vector<GLuint> m_textures;
};

TEST_F(GLESStageFrameMemory, AShownFrameKeepsNoMoreThanAPlainOneWhateverItsStateChanges)
{
    ASSERT_TRUE(Start());
    constexpr int kDraws = 40;
    MakeTextures(kDraws);
    // Both kinds once first: what the driver makes for a kind of draw (its programs)
    // stays, and is not what is measured.
    Frame(kDraws, true);
    Frame(kDraws, false);
    Frame(kDraws, true);

    // Shown, with the page come to rest after it as the shell's loop leaves it when the
    // frames stop, a frame of one state keeps what any frame keeps; one of forty changes
    // of state must keep no more than a few of the driver's blocks beyond it, not one a
    // change (each such block is 64 KiB).
    Frame(kDraws, false);
    m_stage->Rest();
    const std::size_t plain = HeapInUse();
    Frame(kDraws, true);
    m_stage->Rest();
    const std::size_t changing = HeapInUse();
    EXPECT_LT(changing, plain + std::size_t(kDraws / 4) * 64 * 1024)
        << "a shown frame keeps " << (changing - plain) << " bytes more for its " << kDraws << " changes of state";
}

TEST_F(GLESStageFrameMemory, APageAtRestHoldsAsMuchAfterManyFramesAsAfterTwo)
{
    ASSERT_TRUE(Start());
    constexpr int kDraws = 40;
    MakeTextures(kDraws);
    // Both kinds of draw first: what the driver makes for each (its programs) stays.
    Frame(kDraws, false);
    Frame(kDraws, true);
    m_stage->Rest();
    const std::size_t early = HeapInUse();

    // What a still page holds must not depend on how it came to rest. Frames that hand
    // the rasteriser's threads work they have not finished when the next frame begins
    // make the driver take a scene of a megabyte or more for that one (when, depends
    // on the threads' pace), and it stays until the driver next tidies up.
    for (int frame = 0; frame < 30; ++frame)
        Frame(kDraws, frame % 2 == 0);
    m_stage->Rest();
    const std::size_t late = HeapInUse();
    const std::size_t apart = late > early ? late - early : early - late;
    EXPECT_LT(apart, std::size_t(kDraws / 4) * 64 * 1024)
        << "at rest after two frames the heap held " << early << " bytes, after thirty more " << late;
}

} // namespace
