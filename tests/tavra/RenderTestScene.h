#pragma once
// A small scene for rendering tests: a clip standing at frame 1 that nodes are
// attached under, one update pass into a display list, and an off-screen GL
// context (Xvfb in CI, else Mesa's surfaceless platform) read back pixel by pixel.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include "tavra/include/DisplayList.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/Node.h"
#include "tavra/include/ObjectContext.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/UpdateContext.h"
#include "tests/support/GlTestContext.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace rendertest {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Rgb &p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

inline bool Near(const Rgb &a, const Rgb &b, int tolerance = 4)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

// Owns the root node; the clip only lends its timeline.
class Scene {
public:
    void Attach(tavra::Node *root)
    {
        m_root.reset(root);
        tavra::ObjectContext context;
        context.clip = &m_clip;
        root->OnAttached(context);
    }

    tavra::DisplayList &Update()
    {
        m_list.Clear();
        tavra::UpdateContext context;
        context.DisplayList = &m_list;
        m_root->Update(context);
        return m_list;
    }

    tavra::DisplayList &List() { return m_list; }

private:
    tavra::MovieClip m_clip;
    tavra::DisplayList m_list;
    std::unique_ptr<tavra::Node> m_root;
};

// A current OpenGL ES 1.1 context on a 480 x 640 off-screen surface with a
// depth buffer, set up as a GLESStage sets up its window, whose BeginScene
// frames each picture.
class StageFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 640;

    void SetUp() override
    {
        m_display = testsupport::OpenTestDisplay();
        ASSERT_NE(m_display, EGL_NO_DISPLAY) << "no EGL display (run under xvfb-run -a)";
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 16,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        ASSERT_TRUE(eglChooseConfig(m_display, configAttributes, &config, 1, &count) && count > 0);
        const EGLint surfaceAttributes[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
        m_surface = eglCreatePbufferSurface(m_display, config, surfaceAttributes);
        ASSERT_NE(m_surface, EGL_NO_SURFACE);
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        m_glContext = eglCreateContext(m_display, config, EGL_NO_CONTEXT, contextAttributes);
        ASSERT_NE(m_glContext, EGL_NO_CONTEXT);
        ASSERT_TRUE(eglMakeCurrent(m_display, m_surface, m_surface, m_glContext));

        // The fixed state of GLESStage::Initialize.
        glClearColorx(0, 0, 0, 0);
        glFrontFace(GL_CCW);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_BLEND);
        glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        m_stage = std::make_unique<tavra::GLESStage>();
        *m_context.GetSurfaceRect() = tavra::Rect(0, 0, kWidth, kHeight);
    }

    void TearDown() override
    {
        m_stage.reset();
        if (m_glContext != EGL_NO_CONTEXT) {
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(m_display, m_glContext);
        }
        if (m_surface != EGL_NO_SURFACE)
            eglDestroySurface(m_display, m_surface);
    }

    // One frame: update, clear, draw the display list's visible entries in order.
    void Frame(Scene &scene)
    {
        tavra::DisplayList &list = scene.Update();
        m_stage->BeginScene(&m_context);
        for (tavra::Node *node : list) {
            if (node->GetEffectiveVisibility())
                node->Render(&m_context);
        }
        glFinish();
    }

    // x, y from the top-left corner of the picture.
    Rgb Pixel(int x, int y) const
    {
        GLubyte pixel[4] = {};
        glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2]};
    }

    // The whole picture, top row first.
    std::vector<Rgb> Snapshot() const
    {
        std::vector<GLubyte> bytes(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        std::vector<Rgb> pixels(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            const GLubyte *row = &bytes[size_t(kHeight - 1 - y) * kWidth * 4];
            for (int x = 0; x < kWidth; ++x)
                pixels[size_t(y) * kWidth + x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2]};
        }
        return pixels;
    }

    tavra::RenderContext m_context;
    // Never initialised on a window: its frame operations act on the current context.
    std::unique_ptr<tavra::GLESStage> m_stage;

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_glContext = EGL_NO_CONTEXT;
};

} // namespace rendertest
