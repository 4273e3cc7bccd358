#pragma once
// Puts pictures drawn off-screen into an on-screen window through the X server's
// shared memory: the picture is written into a segment the server maps, and the
// server copies it into the window, so no pixel crosses the connection's socket and
// the copy is the server's time, not ours. A second segment takes the next frame
// while the server may still be reading the one before.
//
// It talks to the server on a connection of its own, which nobody else reads: the
// server's "done with the segment" notices wait there until a segment is reused, and
// never wake the thread that pumps the window's events. Not for remote displays (the
// server cannot map our memory): Create fails there, and the caller presents another way.
#include <cstdint>
#include <memory>
#include <string>

namespace platform::window {

class ShmPresenter {
public:
    // For the X11 window (an on-screen window's native window) on the display named
    // (null: the on-screen windows' display, else $DISPLAY). Null, with the reason, when the server offers no shared
    // memory or refuses ours.
    static std::unique_ptr<ShmPresenter> Create(unsigned long x11Window, std::string &whyNot,
                                                const char *displayName = nullptr);
    ~ShmPresenter();
    ShmPresenter(const ShmPresenter &) = delete;
    ShmPresenter &operator=(const ShmPresenter &) = delete;

    // Memory for the next picture, width x height pixels of 4 bytes (blue, green, red,
    // unused, as the window's 24-bit visual takes them), top row first, rows tightly
    // packed. Waits until the server has finished with it; null when the size is not
    // positive, the memory cannot be had, or the server is gone.
    std::uint8_t *Acquire(int width, int height);
    // Makes the memory the next Acquire of that size takes, ahead, for a caller with
    // time before its first picture. False when it cannot be had.
    bool Prepare(int width, int height);
    // Puts the picture last acquired into the window's top-left corner. False when
    // nothing was acquired or the server is gone.
    bool Present();
    // Makes the picture last presented the window's background, in place (the server
    // has it) when this returns: a window mapped later shows it from the moment it is
    // mapped, where a picture put while it was unmapped is lost. The window's owner
    // sets the background back to none once the window is in sight. False when nothing
    // was presented or the server refused it.
    bool KeepAsBackground();
    // Nothing is due for a while (the page is at rest): the pages of the segment not
    // holding the last picture go back to the system, once the server has finished
    // with it. It stays mapped and attached, so using it again asks nothing of the
    // server; its memory is put in place again then. (A picture goes through the
    // segment of the one before whenever the server has finished with that: the
    // second is needed only while frames come faster than the server copies them.)
    void ReleasePages();

    // Whether the server has reported an error for this presenter's requests (the
    // window went away); presenting goes on silently meanwhile.
    bool Failed() const;

private:
    struct State;
    explicit ShmPresenter(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace platform::window
