#include "tavra/include/GLESStage.h"

#include "platform/display/Display.h"
#include "tavra/include/Debug.h"
#include "tavra/src/OffscreenPresenter.h"

#include <GLES/gl.h>

#include <utility>

namespace tavra {

GLESStage::GLESStage() = default;

std::atomic<GLESStage *> GLESStage::s_prepared{nullptr};
std::atomic<GLESStage *> GLESStage::s_started{nullptr};

GLESStage::~GLESStage()
{
    GLESStage *self = this;
    s_prepared.compare_exchange_strong(self, nullptr, std::memory_order_relaxed);
    self = this;
    s_started.compare_exchange_strong(self, nullptr, std::memory_order_relaxed);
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

void GLESStage::Prepare(HWND window)
{
    m_hWnd = window;
    s_prepared.store(this, std::memory_order_relaxed);
}

bool GLESStage::EnsureContext()
{
    if (eglGetCurrentContext() != EGL_NO_CONTEXT)
        return true;
    GLESStage *stage = s_prepared.exchange(nullptr, std::memory_order_relaxed);
    if (!stage)
        return false;
    stage->m_early = stage->Start(stage->m_hWnd) ? Early::Ready : Early::Failed;
    return stage->m_early == Early::Ready;
}

bool GLESStage::Initialize(HWND window)
{
    GLESStage *self = this;
    s_prepared.compare_exchange_strong(self, nullptr, std::memory_order_relaxed);
    // Done already for a picture made for the stage before this call.
    if (m_early != Early::No && window == m_hWnd)
        return std::exchange(m_early, Early::No) == Early::Ready;
    m_early = Early::No;
    return Start(window);
}

bool GLESStage::Start(HWND window)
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

    // The off-screen display's start ahead made the context already, for the
    // configuration chosen here.
    EGLConfig config = nullptr;
    m_context = m_presenter ? m_presenter->TakeContextAhead(config) : EGL_NO_CONTEXT;
    if (m_context == EGL_NO_CONTEXT) {
        const OffscreenPresenter::ConfigAttributes attributes(m_presenter ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT);
        EGLConfig configs[64] = {};
        EGLint count = 0;
        // Succeeding with no matching configuration is a failure too.
        if (!eglChooseConfig(m_display, attributes.list, configs, 64, &count) || count < 1) {
            Debug::Trace(u"[tavra] eglChooseConfig failed: %d - eglGetError Returned: %d\n", 0, eglGetError());
            TAVRA_ASSERT(false);
            return false;
        }
        config = m_presenter ? m_presenter->ChooseConfig(configs, count) : configs[0];
    }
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

    if (m_context == EGL_NO_CONTEXT)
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
    s_started.store(this, std::memory_order_relaxed);
    return true;
}

void GLESStage::RequireDepth()
{
    GLESStage *stage = s_started.load(std::memory_order_relaxed);
    if (stage && stage->m_presenter && eglGetCurrentContext() == stage->m_context)
        stage->m_presenter->RequireDepth();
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
    bool shown = true;
    if (m_presenter) {
        shown = m_presenter->Present();
    } else {
        glFlush();
        eglSwapBuffers(m_display, m_surface);
    }
    ++m_framesShown;
    return shown;
}

void GLESStage::Rest()
{
    // The software rasteriser keeps what it binned for the last frame (a block for each
    // change of drawing state: textures, blending, colour arrays) until it next begins
    // a frame, so a still page would hold all of it. Beginning one with a depth clear
    // hands it back, and the finish does that clear at once, so that nothing stays
    // queued either. Nothing reads depth before the next frame clears it again, and
    // colour is left alone. Done at each frame instead, the switch of framebuffer this
    // may take (ReleaseFrameBinning) sends a scene to the rasteriser's threads
    // unfinished, and the next frame's then needs a scene of its own: the driver makes
    // another of a megabyte or more, for good.
    if (m_context == EGL_NO_CONTEXT || eglGetCurrentContext() != m_context)
        return;
    if (m_presenter)
        m_presenter->ReleaseFrameBinning();
    else
        OffscreenPresenter::ClearAllDepth();
    glFinish();
    // The picture is in the window: the spare window-sized picture it could have gone
    // there through is not needed while the frames come one at a time.
    if (m_presenter)
        m_presenter->ReleasePresentingMemory();
}

} // namespace tavra
