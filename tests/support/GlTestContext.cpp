/*
 * Gives tests an off-screen OpenGL ES 1 surface to paint on and read back. The constructor opens
 * the display shared by the process, makes a pbuffer and a context, and leaves that context
 * current on the calling thread. The drawing and reading methods act on whatever context is
 * current there and check nothing themselves, so Valid() has to hold before they are used. Callers
 * count y from the top while GL counts it from the bottom, so the methods that take or show
 * positions convert between the two.
 */
#include "tests/support/GlTestContext.h"

#include <EGL/eglext.h>

namespace testsupport {

// The display is chosen once, by the first call, in the static's initialiser. A failure is kept
// too: later calls then return EGL_NO_DISPLAY without trying again.
EGLDisplay OpenTestDisplay()
{
    static const EGLDisplay display = [] {
        EGLDisplay candidate = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (candidate != EGL_NO_DISPLAY && eglInitialize(candidate, nullptr, nullptr))
            return candidate;
        // An extension function need not be exported by the EGL library, so it is fetched at run
        // time.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay)
            return EGL_NO_DISPLAY;
        candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (candidate != EGL_NO_DISPLAY && eglInitialize(candidate, nullptr, nullptr))
            return candidate;
        return EGL_NO_DISPLAY;
    }();
    // The display may be shared with an engine stage of an earlier test (Mesa's
    // surfaceless display is one per process, the fallback above when the X server
    // does not take a connection), and a stage terminates its display when it goes:
    // initialising again is a no-op on a live display and revives a terminated one.
    if (display != EGL_NO_DISPLAY && !eglInitialize(display, nullptr, nullptr))
        return EGL_NO_DISPLAY;
    return display;
}

// A step that fails records its reason and returns with m_context still EGL_NO_CONTEXT, which is
// what Valid() tests. A surface made before the failure stays in m_surface for the destructor.
GlTestContext::GlTestContext(int width, int height) : m_width(width), m_height(height)
{
    m_display = OpenTestDisplay();
    if (m_display == EGL_NO_DISPLAY) {
        m_error = "no EGL display (run under xvfb-run -a)";
        return;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(m_display, configAttributes, &config, 1, &count) || count < 1) {
        m_error = "no RGBA8 pbuffer configuration for OpenGL ES 1";
        return;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    m_surface = eglCreatePbufferSurface(m_display, config, surfaceAttributes);
    if (m_surface == EGL_NO_SURFACE) {
        m_error = "cannot create the pbuffer surface";
        return;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        m_error = "cannot create an OpenGL ES 1 context";
        return;
    }
    // The context is kept in a local until it is current, so one that cannot be bound is destroyed
    // here and never makes Valid() true.
    if (!eglMakeCurrent(m_display, m_surface, m_surface, context)) {
        eglDestroyContext(m_display, context);
        m_error = "cannot make the context current";
        return;
    }
    m_context = context;
    glViewport(0, 0, width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

GlTestContext::~GlTestContext()
{
    if (m_display == EGL_NO_DISPLAY)
        return;
    if (m_context != EGL_NO_CONTEXT) {
        // A context that is still current would only be marked for deletion, so it is released
        // first.
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
    }
    if (m_surface != EGL_NO_SURFACE)
        eglDestroySurface(m_display, m_surface);
}

void GlTestContext::Clear(Rgba colour)
{
    // glClear obeys the scissor box, so a box left enabled would limit the clear to part of the
    // surface.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlTestContext::Fill(int x, int y, int width, int height, Rgba colour)
{
    glEnable(GL_SCISSOR_TEST);
    // The scissor box starts at its lower-left corner. On a surface 256 high, y = 10 and height =
    // 20 give 256 - 10 - 20 = 226.
    glScissor(x, m_height - y - height, width, height);
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void GlTestContext::DrawTexture(GLuint texture, int width, int height)
{
    glViewport(0, 0, m_width, m_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // y down, so that the quad's top edge (texture row 0) is the surface's top.
    glOrthof(0, float(m_width), float(m_height), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps, and a texture with only its base level would
    // count as incomplete and not be drawn.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const GLfloat w = GLfloat(width), h = GLfloat(height);
    // Strip order: top-left, bottom-left, top-right, bottom-right. The texture coordinates below
    // follow the same order.
    const GLfloat positions[] = {0, 0, 0, h, w, 0, w, h};
    const GLfloat coordinates[] = {0, 0, 0, 1, 1, 0, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The arrays are locals of this call, so they are switched off before a later draw could read
    // through pointers to them.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glFinish();
}

std::vector<Rgba> GlTestContext::Pixels(int x, int y, int width, int height) const
{
    std::vector<Rgba> bottomUp(std::size_t(width) * height);
    glReadPixels(x, m_height - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<Rgba> result(bottomUp.size());
    // GL returns the bottom row first, so the rows are reversed: with height 3, result row 0 comes
    // from row 2 of bottomUp.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            result[std::size_t(row) * width + column] = bottomUp[std::size_t(height - 1 - row) * width + column];
    return result;
}

Rgba GlTestContext::Pixel(int x, int y) const { return Pixels(x, y, 1, 1).front(); }

} // namespace testsupport
