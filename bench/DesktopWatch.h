#pragma once
// The 480 x 640 desktop window of a program on an X server, as a person sees
// it: its frames (every damage report of the window or a window inside it is
// one, counted on a connection and a thread of their own, with the time it
// came), pictures of it, and a pointer moved through XTEST.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace benchscreen {

using Clock = std::chrono::steady_clock;

// Windows come and go while they are looked at (a program ending): a request
// about one that has gone is no reason to end the run.
inline int IgnoreErrors(Display *, XErrorEvent *) { return 0; }
inline void TolerateVanishingWindows() { XSetErrorHandler(&IgnoreErrors); }

// The viewable 480 x 640 window at the top of the screen's stack; 0 for none.
inline Window FindDesktop(Display *display)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = count; i > 0 && !found; --i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i - 1], &attributes) && attributes.map_state == IsViewable &&
            attributes.width == 480 && attributes.height == 640)
            found = children[i - 1];
    }
    if (children)
        XFree(children);
    return found;
}

// The window and every window inside it.
inline void Tree(Display *display, Window window, std::vector<Window> &out)
{
    out.push_back(window);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i)
        Tree(display, children[i], out);
    if (children)
        XFree(children);
}

// A picture of the desktop window (0xRRGGBB a pixel); empty when it cannot be read.
struct Picture {
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels.empty() ? 0 : pixels[std::size_t(y * 480 + x)]; }
    bool operator==(const Picture &) const = default;
};

inline Picture Shoot(Display *display, Window desktop)
{
    Picture picture;
    XImage *image = desktop ? XGetImage(display, desktop, 0, 0, 480, 640, AllPlanes, ZPixmap) : nullptr;
    if (!image)
        return picture;
    picture.pixels.resize(480 * 640);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 480; ++x)
            picture.pixels[std::size_t(y * 480 + x)] = std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return picture;
}

inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 8)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// Counts the frames of a desktop window from the moment it is made.
class FrameCounter {
public:
    FrameCounter(const std::string &displayName, Window desktop)
    {
        m_display = XOpenDisplay(displayName.c_str());
        int error = 0;
        if (!m_display || !desktop || !XDamageQueryExtension(m_display, &m_damageEvent, &error))
            return;
        std::vector<Window> windows;
        Tree(m_display, desktop, windows);
        for (Window window : windows) {
            m_damages.push_back(XDamageCreate(m_display, window, XDamageReportNonEmpty));
            // The page area's own window (480 x 536 under the top strip): what the
            // engine draws, apart from the strips the desktop draws.
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, window, &attributes) && attributes.width == 480 &&
                attributes.height == 536)
                m_pageDamages.push_back(m_damages.back());
        }
        XSync(m_display, False);
        m_thread = std::thread([this] { Run(); });
    }
    ~FrameCounter()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_display)
            XCloseDisplay(m_display);
    }
    FrameCounter(const FrameCounter &) = delete;
    FrameCounter &operator=(const FrameCounter &) = delete;

    bool Ready() const { return m_thread.joinable(); }

    // The times of the frames seen so far.
    std::vector<Clock::time_point> Frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    std::size_t Count() const
    {
        std::lock_guard lock(m_mutex);
        return m_frames.size();
    }
    // Frames that reached the page area's window.
    std::size_t PageCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_pageFrames.size();
    }
    // Frames in [from, to).
    std::size_t Between(Clock::time_point from, Clock::time_point to) const
    {
        std::size_t n = 0;
        for (Clock::time_point at : Frames())
            n += at >= from && at < to;
        return n;
    }

private:
    void Run()
    {
        // Damage of one frame reaches several windows (the page and what holds it)
        // at once: what comes within a millisecond is one frame.
        constexpr auto kSameFrame = std::chrono::milliseconds(1);
        while (!m_stop) {
            pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
            if (!XPending(m_display) && poll(&connection, 1, 20) <= 0)
                continue;
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != m_damageEvent + XDamageNotify)
                    continue;
                const auto *damage = reinterpret_cast<XDamageNotifyEvent *>(&event);
                XDamageSubtract(m_display, damage->damage, None, None);
                const Clock::time_point now = Clock::now();
                std::lock_guard lock(m_mutex);
                if (m_frames.empty() || now - m_frames.back() > kSameFrame)
                    m_frames.push_back(now);
                if (std::find(m_pageDamages.begin(), m_pageDamages.end(), damage->damage) != m_pageDamages.end() &&
                    (m_pageFrames.empty() || now - m_pageFrames.back() > kSameFrame))
                    m_pageFrames.push_back(now);
            }
        }
    }

    Display *m_display = nullptr;
    int m_damageEvent = 0;
    std::vector<Damage> m_damages;
    std::vector<Damage> m_pageDamages;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_frames;
    std::vector<Clock::time_point> m_pageFrames;
    std::thread m_thread;
};

// The X server's pointer, moved as a finger would move it.
class Pointer {
public:
    explicit Pointer(Display *display) : m_display(display) {}
    void Jump(int x, int y)
    {
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
        XFlush(m_display);
    }
    void Press()
    {
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XFlush(m_display);
    }
    void Release()
    {
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

private:
    Display *m_display;
};

} // namespace benchscreen
