#pragma once
// Frames drawn off-screen and handed to the window through the X server's shared
// memory. A window surface makes the software rasteriser send every frame through
// the display connection's socket, in our own time, and ask the server for the
// window's size on each swap (a round trip that wakes the thread). Here frames are
// drawn into a buffer of our own (a pbuffer on a display that needs no window
// system), read back into the shared segment and put into the window by the server.
#include "platform/window/WindowTypes.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::window {
class ShmPresenter;
}

namespace tavra {

class OffscreenPresenter {
public:
    // For an on-screen window whose server takes our shared memory, with the off-screen
    // display initialized; null otherwise (traced when the window is on screen).
    // Waits for a start ahead (StartDisplayAhead) to have done its work first.
    static std::unique_ptr<OffscreenPresenter> Create(platform::window::HWND window);
    ~OffscreenPresenter();

    // Initializes the off-screen display, and makes a context for the stage's
    // configuration on it, on a thread of its own; a later Create waits for that work
    // and finds both. WaitForDisplayAhead waits for the thread to end.
    static void StartDisplayAhead();
    static void WaitForDisplayAhead();

    // The attributes of the stage's configurations: 16-bit colour at least, for a pbuffer
    // (EGL_PBUFFER_BIT) or a window (EGL_WINDOW_BIT). A window's has a 16-bit depth
    // buffer; a pbuffer's has none, as few pages test depth: RequireDepth gives those a
    // depth buffer once they need it.
    struct ConfigAttributes {
        explicit ConfigAttributes(EGLint surfaceType);
        EGLint list[15];
    };

    EGLDisplay Display() const { return m_display; }

    // Of the configurations that suit the stage, one whose colours are the window's
    // (8-bit red, green and blue; with alpha where there is such, as it reads back
    // without conversion). The first one when none is.
    EGLConfig ChooseConfig(const EGLConfig *configs, int count);
    // The context made ahead for the stage's configuration (ChooseConfig's choice among
    // ConfigAttributes(EGL_PBUFFER_BIT)), handed over with that configuration;
    // EGL_NO_CONTEXT when there is none, and on a second call.
    EGLContext TakeContextAhead(EGLConfig &config);
    // With the context current on a new surface: its alpha kept opaque, as a window's
    // is (blending that reads the target's alpha finds it opaque): drawing leaves the
    // alpha alone and Clear sets it opaque.
    void KeepAlphaOpaque();
    // The frame's clear of `buffers` (glClear's bits), the alpha made opaque with it.
    void Clear(GLbitfield buffers);
    // A surface the window's client size; EGL_NO_SURFACE on failure.
    EGLSurface CreateSurface(EGLConfig config);
    // Before a frame: when the window's size changed, a surface of the new size made
    // current with the context in place of `current` (which is destroyed); else `current`.
    EGLSurface Fit(EGLConfig config, EGLSurface current, EGLContext context);
    // After a frame: reads it back and puts it into the window.
    bool Present();
    // Makes sure the frames have a depth buffer, cleared, before a draw that tests depth.
    // The first call moves the drawing, with what the frame drew so far, from the
    // surface (which has none) to a framebuffer of the surface's size with one, where
    // frames are drawn from then on. False when that cannot be made.
    bool RequireDepth();
    // After a frame is presented: lets the software rasteriser hand back what it binned
    // for the frame (see GLESStage), by starting the next frame's work with a clear that
    // changes no pixel the frame showed.
    void ReleaseFrameBinning();
    // Clears the whole depth buffer of what is drawn into now, whatever the scissor.
    static void ClearAllDepth();
    // The frames have stopped: the memory pictures are put into the window through,
    // but for the last picture's, goes back to the system until it is needed again.
    void ReleasePresentingMemory();

private:
    OffscreenPresenter(platform::window::HWND window, EGLDisplay display,
                       std::unique_ptr<platform::window::ShmPresenter> shm);

    // The framebuffer calls of ES 1 (an extension there); false when the context has none.
    bool LoadFramebufferCalls();
    // Storage of the surface's size for the framebuffer's colour and depth; with
    // `keepPicture`, the colour copied from the surface (bound, the framebuffer not).
    void SizeFramebuffer(bool keepPicture);
    // A framebuffer of one depth pixel, for ReleaseFrameBinning while the surface has no
    // depth buffer; 0 when it cannot be made.
    GLuint ReleaseTarget();

    struct FramebufferCalls {
        PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
        PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
        PFNGLFRAMEBUFFERTEXTURE2DOESPROC framebufferTexture2D = nullptr;
        PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
        PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
        PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
        PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
        PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
        PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;
        PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
    };

    platform::window::HWND m_window = nullptr;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    std::unique_ptr<platform::window::ShmPresenter> m_shm;
    EGLContext m_contextAhead = EGL_NO_CONTEXT;
    EGLConfig m_configAhead = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_readFormat = 0; // 0 until the context is known
    bool m_alpha = false; // the surfaces have alpha of their own
    std::vector<std::uint8_t> m_row;
    FramebufferCalls m_fb;
    // 0 until RequireDepth: the framebuffer drawn into from then on, its colour texture
    // (of the texture format m_colourFormat) and depth renderbuffer. They go with the
    // context, which the stage destroys before this.
    GLuint m_framebuffer = 0;
    GLuint m_colour = 0;
    GLuint m_depth = 0;
    GLenum m_colourFormat = GL_RGBA;
    GLuint m_releaseFramebuffer = 0;
    GLuint m_releaseDepth = 0;
    bool m_depthFailed = false;   // RequireDepth could not make its framebuffer
    bool m_releaseFailed = false; // nor ReleaseTarget its
};

} // namespace tavra
