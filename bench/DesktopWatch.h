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
#include <cstring>
#include <ctime>
#include <functional>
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
    // The usual 32-bit pixels in this machine's order are read directly: a shot
    // taken quickly misses fewer of the pictures a start shows.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int y = 0; y < 640; ++y) {
        if (direct) {
            const char *row = image->data + std::ptrdiff_t(y) * image->bytes_per_line;
            for (int x = 0; x < 480; ++x) {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, row + 4 * x, 4);
                picture.pixels[std::size_t(y * 480 + x)] = pixel & 0xFFFFFF;
            }
        } else {
            for (int x = 0; x < 480; ++x)
                picture.pixels[std::size_t(y * 480 + x)] = std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
        }
    }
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

// The screen's own colour: what shows where a window has drawn nothing. No page has
// it, so that an undrawn area cannot pass for a drawn one.
constexpr std::uint32_t kScreenColour = 0xFF00FF;

inline void PaintScreen(Display *display)
{
    XSetWindowBackground(display, DefaultRootWindow(display), kScreenColour);
    XClearWindow(display, DefaultRootWindow(display));
    XSync(display, False);
}

// The share of a picture that may differ from the settled page and still show it: a
// clock that moved on meanwhile (the strips alone are a sixth of the window).
constexpr double kClockShare = 0.01;

// Pixels of the screen's colour: where the window shows the screen through.
inline std::size_t Undrawn(const Picture &picture)
{
    return std::size_t(std::count(picture.pixels.begin(), picture.pixels.end(), kScreenColour));
}

// Whether `picture` shows the settled page `final`, the one rule every watch of a
// page coming into sight keeps. A single pixel of the screen's colour is an area not
// drawn yet, and no page in sight, however small; of the other pixels, no more than
// a clock's share may differ from the page.
inline bool ShowsPage(const Picture &picture, const Picture &final)
{
    if (picture.pixels.empty() || picture.pixels.size() != final.pixels.size())
        return false;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        if (picture.pixels[i] == kScreenColour)
            return false;
        differing += !Near(picture.pixels[i], final.pixels[i]);
    }
    return double(differing) < kClockShare * double(picture.pixels.size());
}

// A page's clock draws at each minute change: a watch of `watch` seconds starts
// after a change (and the two seconds its frames take), with room before the next.
inline void WaitForMinuteRoom(std::chrono::seconds watch)
{
    constexpr long kSettle = 2;
    const long intoMinute = long(std::time(nullptr) % 60);
    if (intoMinute >= kSettle && 60 - intoMinute > long(watch.count()) + 1)
        return;
    const long toNext = intoMinute < kSettle ? kSettle - intoMinute : 60 - intoMinute + kSettle;
    std::this_thread::sleep_for(std::chrono::seconds(toNext));
}

// How a page reached the screen, since a start: the window's first picture (drawn or
// not), the first picture that shows the settled page whole, and how many other
// pictures came before it.
struct Arrival {
    double windowMs = -1.0;
    double pageMs = -1.0; // negative when the page never settled whole
    int otherPictures = 0;
    std::size_t undrawn = 0; // pixels of the settled picture that show the screen through
    std::string failure;     // why pageMs is negative
};

// Shoots the window `find` names (0 while there is none) over and over from `start`,
// keeping every different picture, until `arrived` says the program has its page in
// and the picture has not changed for `settle`. The settled picture is the page; the
// page is in sight with the first picture that shows it (ShowsPage), and every
// earlier picture is another picture, whatever it shows. A settled picture that shows the screen through anywhere is no
// page. `running` false ends the watch (the program ended).
inline Arrival WatchArrival(Display *display, Clock::time_point start, const std::function<Window()> &find,
                            const std::function<bool()> &arrived, const std::function<bool()> &running,
                            std::chrono::milliseconds settle = std::chrono::milliseconds(1500),
                            std::chrono::seconds limit = std::chrono::seconds(90))
{
    Arrival arrival;
    std::vector<std::pair<Clock::time_point, Picture>> seen;
    const auto deadline = start + limit;
    auto changed = Clock::now();
    bool in = false;
    for (;;) {
        if (Clock::now() >= deadline) {
            arrival.failure = seen.empty() ? "no window came"
                              : in         ? "the page never stood still"
                                           : "the page never came in";
            break;
        }
        if (!running()) {
            arrival.failure = "the program ended";
            break;
        }
        Picture picture = Shoot(display, find());
        if (!picture.pixels.empty() && (seen.empty() || !(picture == seen.back().second))) {
            seen.emplace_back(Clock::now(), std::move(picture));
            changed = Clock::now();
        }
        in = in || arrived();
        if (!seen.empty() && in && Clock::now() - changed > settle)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (seen.empty())
        return arrival;
    using Ms = std::chrono::duration<double, std::milli>;
    arrival.windowMs = Ms(seen.front().first - start).count();
    if (!arrival.failure.empty())
        return arrival;
    const Picture &final = seen.back().second;
    arrival.undrawn = Undrawn(final);
    if (arrival.undrawn != 0) {
        arrival.failure = "the settled page left " + std::to_string(arrival.undrawn) + " pixels undrawn";
        return arrival;
    }
    for (const auto &[at, picture] : seen) {
        if (ShowsPage(picture, final)) {
            arrival.pageMs = Ms(at - start).count();
            break;
        }
        ++arrival.otherPictures;
    }
    return arrival;
}

} // namespace benchscreen
