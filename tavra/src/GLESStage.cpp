#include "tavra/include/GLESStage.h"

#include "platform/display/Display.h"
#include "tavra/include/Debug.h"
#include "tavra/src/OffscreenPresenter.h"

#include <GLES/gl.h>

namespace tavra {

GLESStage::GLESStage() = default;

GLESStage::~GLESStage()
{
    if (m_display == EGL_NO_DISPLAY)
        return;
    // Release only our own context: another one current on this thread is not ours to drop.
    if (m_context != EGL_NO_CONTEXT && eglGetCurrentContext() == m_context)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_surface != EGL_NO_SURFACE)
        eglDestroySurface(m_display, m_surface);
    if (m_context != EGL_NO_CONTEXT)
        eglDestroyContext(m_display, m_context);
    eglTerminate(m_display);
    m_presenter.reset();
    m_surface = EGL_NO_SURFACE;
    m_context = EGL_NO_CONTEXT;
    m_display = EGL_NO_DISPLAY;
}

void GLESStage::StartDisplayAhead() { OffscreenPresenter::StartDisplayAhead(); }

void GLESStage::WaitForDisplayAhead() { OffscreenPresenter::WaitForDisplayAhead(); }

bool GLESStage::Initialize(HWND window)
{
    m_hWnd = window;
    m_presenter = OffscreenPresenter::Create(window);
    m_display = m_presenter ? m_presenter->Display()
                            : eglGetDisplay(static_cast<EGLNativeDisplayType>(platform::display::NativeDisplay()));

    EGLint major = 0;
    EGLint minor = 0;
    const EGLBoolean initialized = eglInitialize(m_display, &major, &minor);
    if (!initialized) {
        Debug::Trace(u"[tavra] eglInitialize failed: %d - eglGetError Returned: %d\n", initialized, eglGetError());
        TAVRA_ASSERT(false);
        return false;
    }

    const EGLint attributes[] = {
        EGL_RED_SIZE, 5,
        EGL_GREEN_SIZE, 6,
        EGL_BLUE_SIZE, 5,
        EGL_ALPHA_SIZE, EGL_DONT_CARE,
        EGL_DEPTH_SIZE, 16,
        EGL_STENCIL_SIZE, EGL_DONT_CARE,
        EGL_SURFACE_TYPE, m_presenter ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT,
        EGL_NONE, EGL_NONE,
    };
    EGLConfig configs[64] = {};
    EGLint count = 0;
    // Succeeding with no matching configuration is a failure too.
    if (!eglChooseConfig(m_display, attributes, configs, 64, &count) || count < 1) {
        Debug::Trace(u"[tavra] eglChooseConfig failed: %d - eglGetError Returned: %d\n", 0, eglGetError());
        TAVRA_ASSERT(false);
        return false;
    }
    const EGLConfig config = m_presenter ? m_presenter->ChooseConfig(configs, count) : configs[0];
    m_config = config;

    if (m_presenter) {
        m_surface = m_presenter->CreateSurface(config);
        if (m_surface == EGL_NO_SURFACE) {
            Debug::Trace(u"[tavra] eglCreatePbufferSurface failed - eglGetError Returned: %d\n", eglGetError());
            TAVRA_ASSERT(false);
            return false;
        }
    } else {
        m_surface = eglCreateWindowSurface(
            m_display, config, static_cast<EGLNativeWindowType>(platform::display::NativeWindow(window)), nullptr);
        if (m_surface == EGL_NO_SURFACE) {
            Debug::Trace(u"[tavra] eglCreateWindowSurface failed - eglGetError Returned: %d\n", eglGetError());
            TAVRA_ASSERT(false);
            return false;
        }
    }

    m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, nullptr);
    if (m_context == EGL_NO_CONTEXT) {
        Debug::Trace(u"[tavra] eglCreateContext failed - eglGetError Returned: %d\n", eglGetError());
        TAVRA_ASSERT(false);
        return false;
    }

    const EGLBoolean current = eglMakeCurrent(m_display, m_surface, m_surface, m_context);
    if (!current) {
        Debug::Trace(u"[tavra] eglMakeCurrent failed: %d - eglGetError Returned: %d\n", current, eglGetError());
        TAVRA_ASSERT(false);
        return false;
    }

    glClearColorx(0, 0, 0, 0);
    if (m_presenter)
        m_presenter->KeepAlphaOpaque();
    glFrontFace(GL_CCW);
    glEnable(GL_DITHER);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_VERTEX_ARRAY);
    return true;
}

bool GLESStage::BeginScene(RenderContext *)
{
    // An off-screen frame is drawn at the window's size of the moment, as a window
    // surface's would be.
    if (m_presenter)
        m_surface = m_presenter->Fit(m_config, m_surface, m_context);
    glDisable(GL_SCISSOR_TEST);
    if (m_presenter)
        m_presenter->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    else
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

bool GLESStage::EndScene()
{
    if (m_presenter)
        return m_presenter->Present();
    glFlush();
    eglSwapBuffers(m_display, m_surface);
    return true;
}

} // namespace tavra
