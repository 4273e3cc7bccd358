#include "tavra/src/OffscreenPresenter.h"

#include "platform/display/Display.h"
#include "platform/window/ShmPresenter.h"
#include "platform/window/Window.h"
#include "tavra/include/Debug.h"

#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace tavra {

namespace {

EGLDisplay OffscreenDisplay()
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

// Of `configs`, the one whose colours are the window's (see ChooseConfig); `alpha`
// tells whether it has alpha of its own.
EGLConfig PickConfig(EGLDisplay display, const EGLConfig *configs, int count, bool &alpha)
{
    EGLConfig withoutAlpha = nullptr;
    for (int i = 0; i < count; ++i) {
        EGLint red = 0, green = 0, blue = 0, alphaSize = 0;
        eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &red);
        eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &green);
        eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &blue);
        eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alphaSize);
        if (red != 8 || green != 8 || blue != 8)
            continue;
        if (alphaSize == 8) {
            alpha = true;
            return configs[i];
        }
        if (alphaSize == 0 && !withoutAlpha)
            withoutAlpha = configs[i];
    }
    alpha = false;
    return withoutAlpha ? withoutAlpha : configs[0];
}

// The off-screen display's start on a thread of its own: the driver's load, and the
// making of the stage's context, which is most of what is left of the start once the
// driver has loaded. Loading the driver holds the dynamic loader for most of the
// start, so whatever else loads a library or makes a thread meanwhile waits for it;
// the caller starts it once its own loads are done.
class DisplayStartAhead {
public:
    // Too late for a thread still loading the driver (see WaitForDisplayAhead); a
    // thread left running would end the process here.
    ~DisplayStartAhead() { Wait(); }

    void Start()
    {
        std::lock_guard lock(m_mutex);
        // A context made ahead and not yet taken is still there to take.
        if (m_running || m_context != EGL_NO_CONTEXT)
            return;
        if (m_thread.joinable())
            m_thread.join(); // an earlier start's, ended
        try {
            m_thread = std::thread([this] { Run(); });
            m_running = true;
        } catch (const std::system_error &) {
            // No thread: Create starts the display itself.
        }
    }

    // Waits for the start to have done its work. Its thread then has only to end,
    // which Wait waits for; that takes a while, and the caller need not wait for it.
    void WaitForWork()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return !m_running; });
    }

    void Wait()
    {
        std::thread thread;
        {
            std::lock_guard lock(m_mutex);
            thread = std::move(m_thread);
        }
        if (thread.joinable())
            thread.join();
    }

    // The context made ahead on `display`, with its configuration; EGL_NO_CONTEXT when
    // there is none. Call after WaitForWork.
    EGLContext Take(EGLDisplay display, EGLConfig &config, bool &alpha)
    {
        std::lock_guard lock(m_mutex);
        if (m_context == EGL_NO_CONTEXT || m_display != display)
            return EGL_NO_CONTEXT;
        config = m_config;
        alpha = m_alpha;
        return std::exchange(m_context, EGL_NO_CONTEXT);
    }

    // Destroys a context made ahead that nobody will take. Call after WaitForWork.
    void Drop()
    {
        std::lock_guard lock(m_mutex);
        if (m_context != EGL_NO_CONTEXT)
            eglDestroyContext(m_display, std::exchange(m_context, EGL_NO_CONTEXT));
    }

private:
    void Run()
    {
        EGLConfig config = nullptr;
        bool alpha = false;
        const EGLDisplay display = OffscreenDisplay();
        const EGLContext context = MakeContext(display, config, alpha);
        std::lock_guard lock(m_mutex);
        m_display = display;
        m_config = config;
        m_alpha = alpha;
        m_context = context;
        m_running = false;
        m_done.notify_all();
    }

    static EGLContext MakeContext(EGLDisplay display, EGLConfig &config, bool &alpha)
    {
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
            return EGL_NO_CONTEXT;
        const OffscreenPresenter::ConfigAttributes attributes(EGL_PBUFFER_BIT);
        EGLConfig configs[64] = {};
        EGLint count = 0;
        if (!eglChooseConfig(display, attributes.list, configs, 64, &count) || count < 1)
            return EGL_NO_CONTEXT;
        config = PickConfig(display, configs, count, alpha);
        return eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    std::thread m_thread;
    bool m_running = false;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLConfig m_config = nullptr;
    bool m_alpha = false;
    EGLContext m_context = EGL_NO_CONTEXT;
};

DisplayStartAhead &StartAhead()
{
    static DisplayStartAhead ahead;
    return ahead;
}

bool HasExtension(const char *list, const char *name)
{
    const size_t length = std::strlen(name);
    for (const char *at = list ? std::strstr(list, name) : nullptr; at; at = std::strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

} // namespace

OffscreenPresenter::OffscreenPresenter(platform::window::HWND window, EGLDisplay display,
                                       std::unique_ptr<platform::window::ShmPresenter> shm)
    : m_window(window), m_display(display), m_shm(std::move(shm))
{
}

OffscreenPresenter::~OffscreenPresenter()
{
    if (m_contextAhead != EGL_NO_CONTEXT)
        eglDestroyContext(m_display, m_contextAhead);
}

OffscreenPresenter::ConfigAttributes::ConfigAttributes(EGLint surfaceType)
    : list{EGL_RED_SIZE,     5,
           EGL_GREEN_SIZE,   6,
           EGL_BLUE_SIZE,    5,
           EGL_ALPHA_SIZE,   EGL_DONT_CARE,
           EGL_DEPTH_SIZE,   surfaceType == EGL_PBUFFER_BIT ? 0 : 16,
           EGL_STENCIL_SIZE, EGL_DONT_CARE,
           EGL_SURFACE_TYPE, surfaceType,
           EGL_NONE}
{
}

void OffscreenPresenter::StartDisplayAhead() { StartAhead().Start(); }

void OffscreenPresenter::WaitForDisplayAhead() { StartAhead().Wait(); }

std::unique_ptr<OffscreenPresenter> OffscreenPresenter::Create(platform::window::HWND window)
{
    const unsigned long native = platform::display::NativeWindow(window);
    if (!native) {
        StartAhead().WaitForWork();
        StartAhead().Drop();
        return nullptr;
    }
    // Opening the video's display sets the rasteriser up for it (threads), before
    // the off-screen display loads the driver.
    (void)platform::display::NativeDisplay();
    std::string whyNot;
    // Its own connection to the server, and the memory of the first frame, are made
    // while a start ahead finishes.
    std::unique_ptr<platform::window::ShmPresenter> shm = platform::window::ShmPresenter::Create(native, whyNot);
    int width = 0, height = 0;
    if (shm && platform::display::ClientSize(window, width, height))
        shm->Prepare(width, height);
    StartAhead().WaitForWork();
    EGLDisplay display = EGL_NO_DISPLAY;
    if (shm) {
        display = OffscreenDisplay();
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            whyNot = "no off-screen EGL display";
            shm.reset();
        }
    }
    if (!shm) {
        StartAhead().Drop();
        Debug::Trace("[tavra] Frames go through the window surface: %s\n", whyNot.c_str());
        return nullptr;
    }
    std::unique_ptr<OffscreenPresenter> presenter(new OffscreenPresenter(window, display, std::move(shm)));
    presenter->m_contextAhead = StartAhead().Take(display, presenter->m_configAhead, presenter->m_alpha);
    return presenter;
}

EGLConfig OffscreenPresenter::ChooseConfig(const EGLConfig *configs, int count)
{
    // 8-bit red, green and blue as the window takes them; with 8 bits of alpha the
    // read back is a plain copy (the alpha is kept opaque, see KeepAlphaOpaque).
    return PickConfig(m_display, configs, count, m_alpha);
}

EGLContext OffscreenPresenter::TakeContextAhead(EGLConfig &config)
{
    if (m_contextAhead == EGL_NO_CONTEXT)
        return EGL_NO_CONTEXT;
    config = m_configAhead;
    return std::exchange(m_contextAhead, EGL_NO_CONTEXT);
}

void OffscreenPresenter::KeepAlphaOpaque()
{
    if (!m_alpha)
        return;
    // A window has no alpha of its own: blending that reads the target's alpha finds
    // it opaque. Here drawing never writes the surface's alpha, and each frame's clear
    // (Clear) makes it opaque.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

void OffscreenPresenter::Clear(GLbitfield buffers)
{
    if (!m_alpha) {
        glClear(buffers);
        return;
    }
    // A clear of every channel is a plain fill; one that spares the alpha would be
    // drawn as a shaded rectangle, which costs a compiled program and a pass per frame.
    GLfixed colour[4] = {};
    glGetFixedv(GL_COLOR_CLEAR_VALUE, colour);
    glClearColorx(colour[0], colour[1], colour[2], 0x10000);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(buffers);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glClearColorx(colour[0], colour[1], colour[2], colour[3]);
}

EGLSurface OffscreenPresenter::CreateSurface(EGLConfig config)
{
    int width = 0, height = 0;
    if (!platform::display::ClientSize(m_window, width, height))
        return EGL_NO_SURFACE;
    width = std::max(width, 1);
    height = std::max(height, 1);
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    const EGLSurface surface = eglCreatePbufferSurface(m_display, config, attributes);
    if (surface != EGL_NO_SURFACE) {
        m_width = width;
        m_height = height;
    }
    return surface;
}

EGLSurface OffscreenPresenter::Fit(EGLConfig config, EGLSurface current, EGLContext context)
{
    int width = 0, height = 0;
    if (!platform::display::ClientSize(m_window, width, height) || (width == m_width && height == m_height) ||
        width < 1 || height < 1)
        return current;
    const int oldWidth = m_width, oldHeight = m_height;
    const EGLSurface surface = CreateSurface(config);
    if (surface == EGL_NO_SURFACE || !eglMakeCurrent(m_display, surface, surface, context)) {
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(m_display, surface);
        m_width = oldWidth;
        m_height = oldHeight;
        return current;
    }
    eglDestroySurface(m_display, current);
    KeepAlphaOpaque();
    if (m_framebuffer)
        SizeFramebuffer(false);
    return surface;
}

bool OffscreenPresenter::Present()
{
    if (m_readFormat == 0) {
        // Read in the window's own byte order where GL offers it, else swapped here.
        const auto *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
        m_readFormat = HasExtension(extensions, "GL_EXT_read_format_bgra") ? GL_BGRA_EXT : GL_RGBA;
    }
    std::uint8_t *pixels = m_shm->Acquire(m_width, m_height);
    if (!pixels)
        return false;
    const size_t stride = size_t(m_width) * 4;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, m_width, m_height, GLenum(m_readFormat), GL_UNSIGNED_BYTE, pixels);
    if (m_readFormat != GL_BGRA_EXT) {
        for (size_t i = 0; i < stride * size_t(m_height); i += 4)
            std::swap(pixels[i], pixels[i + 2]);
    }
    // GL reads the bottom row first; the window takes the top row first.
    m_row.resize(stride);
    for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t *a = pixels + size_t(top) * stride;
        std::uint8_t *b = pixels + size_t(bottom) * stride;
        std::memcpy(m_row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, m_row.data(), stride);
    }
    if (!m_shm->Present())
        return false;
    // Put into a window not yet in sight, the picture would be lost: kept as its
    // background, it is what the window shows from the moment it is mapped.
    if (!platform::window::IsWindowVisible(m_window))
        m_shm->KeepAsBackground();
    return true;
}

void OffscreenPresenter::ReleasePresentingMemory()
{
    if (m_shm)
        m_shm->ReleasePages();
}

bool OffscreenPresenter::LoadFramebufferCalls()
{
    if (m_fb.genFramebuffers)
        return true;
    const auto *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    if (!HasExtension(extensions, "GL_OES_framebuffer_object"))
        return false;
    FramebufferCalls calls;
    const auto load = [](auto &call, const char *name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(eglGetProcAddress(name));
        return call != nullptr;
    };
    if (!load(calls.genFramebuffers, "glGenFramebuffersOES") || !load(calls.bindFramebuffer, "glBindFramebufferOES") ||
        !load(calls.framebufferTexture2D, "glFramebufferTexture2DOES") ||
        !load(calls.framebufferRenderbuffer, "glFramebufferRenderbufferOES") ||
        !load(calls.checkFramebufferStatus, "glCheckFramebufferStatusOES") ||
        !load(calls.deleteFramebuffers, "glDeleteFramebuffersOES") ||
        !load(calls.genRenderbuffers, "glGenRenderbuffersOES") ||
        !load(calls.bindRenderbuffer, "glBindRenderbufferOES") ||
        !load(calls.renderbufferStorage, "glRenderbufferStorageOES") ||
        !load(calls.deleteRenderbuffers, "glDeleteRenderbuffersOES"))
        return false;
    m_fb = calls;
    return true;
}

void OffscreenPresenter::SizeFramebuffer(bool keepPicture)
{
    GLint unit = GL_TEXTURE0, texture = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glBindTexture(GL_TEXTURE_2D, m_colour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(m_colourFormat), m_width, m_height, 0, m_colourFormat, GL_UNSIGNED_BYTE,
                 nullptr);
    // From the surface, bound while the framebuffer is not yet.
    if (keepPicture)
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_width, m_height);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glActiveTexture(GLenum(unit));
    m_fb.bindRenderbuffer(GL_RENDERBUFFER_OES, m_depth);
    m_fb.renderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, m_width, m_height);
}

bool OffscreenPresenter::RequireDepth()
{
    if (m_framebuffer)
        return true;
    if (m_depthFailed)
        return false;
    if (!LoadFramebufferCalls()) {
        Debug::Trace("[tavra] No framebuffer objects: drawn without depth tests\n");
        m_depthFailed = true;
        return false;
    }
    // Colours kept as the surface keeps them, so that the pictures stay the same and
    // read back as they did.
    const auto *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    m_colourFormat = !m_alpha                                                    ? GL_RGB
                     : HasExtension(extensions, "GL_EXT_texture_format_BGRA8888") ? GL_BGRA_EXT
                                                                                   : GL_RGBA;
    glGenTextures(1, &m_colour);
    m_fb.genRenderbuffers(1, &m_depth);
    m_fb.genFramebuffers(1, &m_framebuffer);
    SizeFramebuffer(true);
    m_fb.bindFramebuffer(GL_FRAMEBUFFER_OES, m_framebuffer);
    m_fb.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, m_colour, 0);
    m_fb.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, m_depth);
    if (m_fb.checkFramebufferStatus(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        Debug::Trace("[tavra] No framebuffer with a depth buffer: drawn without depth tests\n");
        m_fb.bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
        m_fb.deleteFramebuffers(1, &m_framebuffer);
        m_fb.deleteRenderbuffers(1, &m_depth);
        glDeleteTextures(1, &m_colour);
        m_framebuffer = m_depth = m_colour = 0;
        m_depthFailed = true;
        return false;
    }
    // Nothing wrote depth before the draw that needs it: a buffer cleared now is what a
    // clear at the frame's start would have left.
    ClearAllDepth();
    return true;
}

GLuint OffscreenPresenter::ReleaseTarget()
{
    if (m_releaseFramebuffer || m_releaseFailed)
        return m_releaseFramebuffer;
    if (!LoadFramebufferCalls()) {
        m_releaseFailed = true;
        return 0;
    }
    m_fb.genRenderbuffers(1, &m_releaseDepth);
    m_fb.bindRenderbuffer(GL_RENDERBUFFER_OES, m_releaseDepth);
    m_fb.renderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 1, 1);
    m_fb.genFramebuffers(1, &m_releaseFramebuffer);
    m_fb.bindFramebuffer(GL_FRAMEBUFFER_OES, m_releaseFramebuffer);
    m_fb.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, m_releaseDepth);
    const bool complete = m_fb.checkFramebufferStatus(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    m_fb.bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
    if (!complete) {
        m_fb.deleteFramebuffers(1, &m_releaseFramebuffer);
        m_fb.deleteRenderbuffers(1, &m_releaseDepth);
        m_releaseFramebuffer = m_releaseDepth = 0;
        m_releaseFailed = true;
    }
    return m_releaseFramebuffer;
}

void OffscreenPresenter::ReleaseFrameBinning()
{
    // A depth clear: depth is cleared at each frame's start (or when first needed) and
    // read by no one between. Without a depth buffer of the frames' own, the clear goes
    // to one of a single pixel, so that the colours stay as shown (a script may read
    // them back between frames).
    const GLuint target = m_framebuffer ? 0 : ReleaseTarget();
    if (!m_framebuffer && !target)
        return;
    if (target)
        m_fb.bindFramebuffer(GL_FRAMEBUFFER_OES, target);
    ClearAllDepth();
    if (target)
        m_fb.bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
}

void OffscreenPresenter::ClearAllDepth()
{
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor)
        glDisable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

} // namespace tavra
