#pragma once
// The stage on EGL and OpenGL ES 1.x: display, configuration, surface and context
// for the host window, the GL state every drawable relies on, and the framing of
// each picture. Frames are drawn off-screen and put into the window through the X
// server's shared memory where it offers that, else into a window surface.
#include "tavra/include/Stage.h"

#include <EGL/egl.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavra {

class OffscreenPresenter;

class TAVRA_API GLESStage : public Stage {
public:
    GLESStage();
    ~GLESStage() override;

    // Starts the GL driver for the off-screen display on a thread of its own, so that
    // its load (most of a start) overlaps the caller's work until Initialize, which
    // waits for it. Call platform::display::ConfigureRasteriser first, before any
    // thread that reads the environment starts. Without a thread, Initialize starts
    // the driver as before.
    static void StartDisplayAhead();
    // Waits for a start ahead to end (Initialize waits for it too). A process that
    // started one calls this before it ends: the driver's libraries register their
    // own exit handlers as they load, and the exit would run those (destroying what
    // the driver's start is still using) before any handler of ours.
    static void WaitForDisplayAhead();

    // True when the context is current on the calling thread with the fixed GL
    // state set. What a failure already made stays until destruction.
    bool Initialize(HWND window) override;
    // Names the window of an Initialize to come, so that the caller can go on with
    // work that needs no GL (loading its movies) while the driver started ahead
    // finishes. A picture made for the stage before Initialize (a script's, say)
    // initializes it then, through EnsureContext; Initialize gives that result.
    void Prepare(HWND window);
    // Makes sure a context is current on the calling thread before a GL object is
    // made: when none is, initializes the prepared stage, if there is one. True when
    // a context is current.
    static bool EnsureContext();
    // Before a draw that tests depth: makes sure the frame being drawn with the current
    // context has a depth buffer, cleared at the frame's start or since. Off-screen
    // frames get theirs when first needed; a window surface has one from the start.
    static void RequireDepth();
    // Disables the scissor test and clears colour and depth; sets no matrix or viewport.
    bool BeginScene(RenderContext *context) override;
    // Flushes and presents.
    bool EndScene() override;
    // The page has come to rest (no frame is due): what the driver still holds of the
    // shown frame is handed back, and so is the spare memory frames go to the window
    // through. Draws nothing and shows nothing; call it once when the frames stop, not
    // after each frame. Nothing without a current context of ours.
    void Rest();
    // How many frames EndScene has shown so far.
    std::uint64_t FramesShown() const noexcept { return m_framesShown; }

    EGLDisplay GetDisplay() const { return m_display; }
    EGLSurface GetSurface() const { return m_surface; }
    EGLContext GetContext() const { return m_context; }

private:
    bool Start(HWND window);

    // The stage Prepare named and no Initialize has taken yet.
    static std::atomic<GLESStage *> s_prepared;
    // The stage most recently started, whose context RequireDepth looks for.
    static std::atomic<GLESStage *> s_started;
    enum class Early { No, Ready, Failed };
    // The outcome of an initialization EnsureContext did, for Initialize to give.
    Early m_early = Early::No;

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
    EGLConfig m_config = nullptr;
    // Frames drawn off-screen and put into the window through shared memory; null
    // where that cannot be (the window surface presents them).
    std::unique_ptr<OffscreenPresenter> m_presenter;
    std::uint64_t m_framesShown = 0;
};

} // namespace tavra
