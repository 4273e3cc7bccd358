// The shell as a person starts it and then leaves it alone, on the bundled
// content: every picture the window shows is the home page (nothing before it,
// not even a part of the window left undrawn), and once the page stands still no
// thread of the shell wakes (none is woken, and none waits with a short time-out,
// which is what a thread that wakes again and again does).
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

// The damage-report frame counter of the side-by-side run: a frame is what reaches
// the X server, whatever drew it; and the benchmarks' reading of a process's
// wake-ups (its threads' voluntary context switches).
#include "bench/DesktopWatch.h"
#include "bench/ProcessUsage.h"

// After the test framework: Xlib's macros (None, Bool) would clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using shelltest::ShellProcess;

namespace {

using Clock = std::chrono::steady_clock;

// The screen's own colour: what shows where a window has drawn nothing. No page
// has it, so that an undrawn area cannot pass for a drawn one.
using benchscreen::kScreenColour;

// A wait shorter than this counts as a thread about to wake by itself.
constexpr long long kShortWaitNs = 2'000'000'000;

// The viewable 480 x 640 desktop window; 0 while there is none.
Window FindDesktop(Display *display)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            attributes.width == 480 && attributes.height == 640)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// The desktop window once it is shown: the shell maps it when the home page is
// drawn, which may come after the navigation's log line on a slow machine.
Window WaitForDesktop(Display *display)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Window found = FindDesktop(display);
    while (!found && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        found = FindDesktop(display);
    }
    return found;
}

// The share of the pixels of `earlier` that differ from `final`.
double Differing(const benchscreen::Picture &earlier, const benchscreen::Picture &final)
{
    std::size_t differing = 0;
    for (std::size_t i = 0; i < earlier.pixels.size() && i < final.pixels.size(); ++i)
        differing += !benchscreen::Near(earlier.pixels[i], final.pixels[i]);
    return earlier.pixels.empty() ? 1.0 : double(differing) / double(earlier.pixels.size());
}

// The page area of the desktop (480 x 536 under the 52-pixel top strip): what the
// engine draws. Pixels of it that differ between two pictures.
std::size_t PageDiffering(const benchscreen::Picture &a, const benchscreen::Picture &b)
{
    if (a.pixels.size() != b.pixels.size())
        return std::size_t(480 * 536);
    std::size_t differing = 0;
    for (int y = 52; y < 52 + 536; ++y)
        for (int x = 0; x < 480; ++x)
            differing += !benchscreen::Near(a.At(x, y), b.At(x, y));
    return differing;
}

// The desktop window (480 x 640) and the page area's window inside it (480 x 536),
// mapped or not yet: 0 while they are not there.
void FindUnmappedPage(Display *display, Window &desktop, Window &page)
{
    desktop = page = 0;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count && !desktop; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.width == 480 &&
            attributes.height == 640)
            desktop = children[i];
    }
    if (children)
        XFree(children);
    if (!desktop)
        return;
    std::vector<Window> tree;
    benchscreen::Tree(display, desktop, tree);
    for (Window window : tree) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) && attributes.width == 480 && attributes.height == 536)
            page = window;
    }
}

// Every frame that reaches the page area, as it stood: at each damage report of the
// page area's window the shell is stopped, the desktop shot and the shell let go
// on, so that no frame passes unseen however soon the next one follows. A shot of
// a window not mapped yet is no picture.
class FramePictures {
public:
    FramePictures(const std::string &displayName, pid_t pid) : m_pid(pid)
    {
        m_display = XOpenDisplay(displayName.c_str());
        int error = 0;
        m_ready = m_display && XDamageQueryExtension(m_display, &m_damageEvent, &error);
    }
    ~FramePictures()
    {
        if (m_damage)
            XDamageDestroy(m_display, m_damage);
        if (m_display)
            XCloseDisplay(m_display);
    }
    FramePictures(const FramePictures &) = delete;
    FramePictures &operator=(const FramePictures &) = delete;

    bool Ready() const { return m_ready; }
    Display *Connection() const { return m_display; }

    // Starts watching the page area's window of the desktop.
    void Watch(Window desktop, Window page)
    {
        m_desktop = desktop;
        m_damage = XDamageCreate(m_display, page, XDamageReportNonEmpty);
        XSync(m_display, False);
    }

    // The pictures of the frames that come until none has come for a second and
    // `done` says the shell is where it should be (30 s at most; false then).
    template <class Done>
    bool Collect(std::vector<benchscreen::Picture> &pictures, Done done)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        auto last = Clock::now();
        while (Clock::now() - last < std::chrono::seconds(1) || !done()) {
            if (Clock::now() > deadline)
                return false;
            pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
            if (!XPending(m_display) && poll(&connection, 1, 20) <= 0)
                continue;
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != m_damageEvent + XDamageNotify)
                continue;
            kill(m_pid, SIGSTOP);
            XDamageSubtract(m_display, m_damage, None, None);
            benchscreen::Picture picture = benchscreen::Shoot(m_display, m_desktop);
            kill(m_pid, SIGCONT);
            last = Clock::now();
            if (!picture.pixels.empty())
                pictures.push_back(std::move(picture));
        }
        return true;
    }

private:
    pid_t m_pid;
    Display *m_display = nullptr;
    int m_damageEvent = 0;
    bool m_ready = false;
    Window m_desktop = 0;
    Damage m_damage = 0;
};

// How many frames came after the last one that changed the page area, counting from
// the picture `before` them (none: empty): frames that showed the same picture again.
std::size_t FramesAfterTheLastChange(const benchscreen::Picture &before,
                                     const std::vector<benchscreen::Picture> &frames)
{
    std::size_t afterChange = 0;
    const benchscreen::Picture *previous = before.pixels.empty() ? nullptr : &before;
    for (const benchscreen::Picture &frame : frames) {
        if (!previous || PageDiffering(*previous, frame) != 0)
            afterChange = 0;
        else
            ++afterChange;
        previous = &frame;
    }
    return afterChange;
}

// Waits until the next `watch` seconds hold no minute change (the clock on the page
// redraws then), with two seconds after a change for its frame.
void WaitForMinuteRoom(std::chrono::seconds watch)
{
    constexpr long kSettle = 2;
    const long intoMinute = long(std::time(nullptr) % 60);
    if (intoMinute >= kSettle && 60 - intoMinute > long(watch.count()) + 1)
        return;
    const long toNext = intoMinute < kSettle ? kSettle - intoMinute : 60 - intoMinute + kSettle;
    std::this_thread::sleep_for(std::chrono::seconds(toNext));
}

// Reads a timespec of the shell's memory.
bool ReadTimespec(pid_t pid, unsigned long long address, timespec &out)
{
    const int fd = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool read = pread(fd, &out, sizeof out, off_t(address)) == ssize_t(sizeof out);
    close(fd);
    return read;
}

long long Ns(const timespec &t) { return (long long)t.tv_sec * 1'000'000'000 + t.tv_nsec; }

// What the thread is waiting in; empty when it sleeps until something happens
// (or for longer than kShortWaitNs), else a description of the short wait.
std::string ShortWait(pid_t pid, const std::filesystem::path &task)
{
    std::ifstream file(task / "syscall");
    std::string line;
    std::getline(file, line);
    if (line.empty() || line == "running")
        return "running: " + line;
    std::istringstream fields(line);
    long number = -1;
    fields >> number;
    unsigned long long args[6] = {};
    for (unsigned long long &arg : args) {
        std::string hex;
        fields >> hex;
        arg = std::strtoull(hex.c_str(), nullptr, 16);
    }
    auto relative = [&](unsigned long long address) -> std::string {
        timespec wait{};
        if (address == 0 || (ReadTimespec(pid, address, wait) && Ns(wait) >= kShortWaitNs))
            return {};
        return line;
    };
    switch (number) {
    case 7: // poll
    case 232: // epoll_wait
    case 281: { // epoll_pwait
        const int timeout = int(std::uint32_t(args[number == 7 ? 2 : 3]));
        return timeout < 0 || timeout >= kShortWaitNs / 1'000'000 ? std::string() : line;
    }
    case 271: // ppoll
        return relative(args[2]);
    case 23: // select
        return relative(args[4]) /* a timeval is not a timespec, but zero is zero */;
    case 270: // pselect6
        return relative(args[4]);
    case 202: { // futex
        const unsigned long long op = args[1] & 0x7F;
        if (op != 0 && op != 9) // only waits have a time-out
            return {};
        if (args[3] == 0)
            return {};
        timespec wait{};
        if (!ReadTimespec(pid, args[3], wait))
            return line;
        if (op == 9) { // an absolute time on the clock the flag names
            timespec now{};
            clock_gettime((args[1] & 256) ? CLOCK_REALTIME : CLOCK_MONOTONIC, &now);
            return Ns(wait) - Ns(now) >= kShortWaitNs ? std::string() : line;
        }
        return Ns(wait) >= kShortWaitNs ? std::string() : line;
    }
    case 35: // nanosleep
    case 230: // clock_nanosleep
        return line;
    default:
        // read, recvmsg, accept, wait4 and the like wait for their event.
        return {};
    }
}

// The threads of the process that are about to wake by themselves.
std::string Wakers(pid_t pid)
{
    std::string wakers;
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        const std::string wait = ShortWait(pid, task.path());
        if (wait.empty())
            continue;
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        wakers += name + " (" + wait + "); ";
    }
    return wakers;
}

class StillnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        display = XOpenDisplay(shell.DisplayName().c_str());
        ASSERT_NE(display, nullptr);
        XSetWindowBackground(display, DefaultRootWindow(display), kScreenColour);
        XClearWindow(display, DefaultRootWindow(display));
        XSync(display, False);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }

    // Its log quiet for a while: the page has come in and stands still.
    ::testing::AssertionResult Quiet()
    {
        std::size_t size = shell.LogSize();
        auto quietSince = Clock::now();
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() - quietSince < std::chrono::seconds(1)) {
            if (Clock::now() > deadline || !shell.Running())
                return ::testing::AssertionFailure() << "the log never went quiet:\n" << shell.Log();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (shell.LogSize() != size) {
                size = shell.LogSize();
                quietSince = Clock::now();
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Starts the shell and waits until home has come in, its log has been quiet and
    // its frames have stopped for a second (under load the page's last picture can
    // come after the log went quiet); the desktop window.
    void StartStillAtHome(Window &desktop)
    {
        ASSERT_TRUE(shell.Start());
        ASSERT_TRUE(shell.WaitForLog("Navigate in complete: Trelin://home.page")) << shell.Log();
        ASSERT_TRUE(Quiet());
        desktop = WaitForDesktop(display);
        ASSERT_NE(desktop, 0u);
        // The desktop's input window takes no damage reports: the refusal is no failure.
        benchscreen::TolerateVanishingWindows();
        benchscreen::FrameCounter frames(shell.DisplayName(), desktop);
        ASSERT_TRUE(frames.Ready());
        ASSERT_TRUE(FramesQuiet(frames));
    }

    // Starts the shell, waits until home stands still and watches the frames of its
    // page area from then on; the desktop window.
    void StartWatchingFrames(Window &desktop, std::unique_ptr<FramePictures> &frames)
    {
        ASSERT_TRUE(shell.Start());
        ASSERT_TRUE(shell.WaitForLog("Navigate in complete: Trelin://home.page")) << shell.Log();
        ASSERT_TRUE(Quiet());
        desktop = WaitForDesktop(display);
        ASSERT_NE(desktop, 0u);
        benchscreen::TolerateVanishingWindows();
        frames = std::make_unique<FramePictures>(shell.DisplayName(), shell.Pid());
        ASSERT_TRUE(frames->Ready());
        Window found = 0, page = 0;
        FindUnmappedPage(frames->Connection(), found, page);
        ASSERT_NE(page, 0u);
        frames->Watch(desktop, page);
        std::vector<benchscreen::Picture> pictures;
        ASSERT_TRUE(frames->Collect(pictures, [] { return true; })) << "the home page never stood still";
    }

    // The frames quiet for a second.
    ::testing::AssertionResult FramesQuiet(const benchscreen::FrameCounter &frames)
    {
        std::size_t count = frames.Count();
        auto quietSince = Clock::now();
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() - quietSince < std::chrono::seconds(1)) {
            if (Clock::now() > deadline || !shell.Running())
                return ::testing::AssertionFailure() << "the frames never stopped";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (frames.Count() != count) {
                count = frames.Count();
                quietSince = Clock::now();
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Moves the pointer over the page area with no button down, as a mouse does,
    // for about a second, and waits until the shell has done with it; the frames
    // drawn meanwhile. A minute change of a clock on the page is kept out of it.
    std::size_t FramesOfMotion(const benchscreen::FrameCounter &frames, Window desktop, long &cpuTicks)
    {
        // Under load the waits can run past the minute whatever second they start
        // at: a measure that saw the minute change is taken again.
        std::size_t drawn = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            while (std::time(nullptr) % 60 >= 45)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const std::time_t minute = std::time(nullptr) / 60;
            drawn = FramesOfMotionOnce(frames, desktop, cpuTicks);
            if (std::time(nullptr) / 60 == minute)
                break;
        }
        return drawn;
    }

    std::size_t FramesOfMotionOnce(const benchscreen::FrameCounter &frames, Window desktop, long &cpuTicks)
    {
        int originX = 0, originY = 0;
        Window child = 0;
        XTranslateCoordinates(display, desktop, DefaultRootWindow(display), 0, 0, &originX, &originY, &child);
        // The pointer comes onto the window first: its entry is not the motion measured.
        XTestFakeMotionEvent(display, DefaultScreen(display), originX + 40, originY + 120, CurrentTime);
        XSync(display, False);
        EXPECT_TRUE(FramesQuiet(frames));
        const std::size_t before = frames.Count();
        long ticksBefore = 0, ticksAfter = 0, wakeUps = 0;
        shell.Usage(ticksBefore, wakeUps);
        for (int i = 0; i < 60; ++i) {
            // Across the list and the tiles, never onto the strips.
            XTestFakeMotionEvent(display, DefaultScreen(display), originX + 40 + (i * 7) % 400,
                                 originY + 120 + (i * 13) % 400, CurrentTime);
            XFlush(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        XSync(display, False);
        EXPECT_TRUE(Quiet());
        EXPECT_TRUE(FramesQuiet(frames));
        shell.Usage(ticksAfter, wakeUps);
        cpuTicks = ticksAfter - ticksBefore;
        return frames.Count() - before;
    }

    ShellProcess shell;
    Display *display = nullptr;
};

TEST_F(StillnessTest, TheFirstPictureIsTheHomePage)
{
    // A minute change of the clock in the strip while it starts would be a picture
    // of its own.
    WaitForMinuteRoom(std::chrono::seconds(20));
    ASSERT_TRUE(shell.Start());
    // Every different picture of the window from the moment it is mapped until the
    // home page has come in and the log has been quiet for a second.
    std::vector<benchscreen::Picture> pictures;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    bool navigated = false;
    std::size_t logSize = 0;
    auto quietSince = Clock::now();
    while (!navigated || pictures.empty() || Clock::now() - quietSince < std::chrono::seconds(1)) {
        ASSERT_LT(Clock::now(), deadline) << shell.Log();
        ASSERT_TRUE(shell.Running()) << shell.Log();
        if (shell.LogSize() != logSize) {
            logSize = shell.LogSize();
            quietSince = Clock::now();
            navigated = shell.Log().find("Navigate in complete: Trelin://home.page") != std::string::npos;
        }
        benchscreen::Picture picture = benchscreen::Shoot(display, FindDesktop(display));
        if (!picture.pixels.empty() && (pictures.empty() || !(picture == pictures.back())))
            pictures.push_back(std::move(picture));
    }
    // The page as it stands once it has come in and settled.
    const benchscreen::Picture settled = benchscreen::Shoot(display, FindDesktop(display));
    ASSERT_FALSE(settled.pixels.empty()) << "the window never showed";
    EXPECT_EQ(benchscreen::Undrawn(settled), 0u) << "the settled home page shows the screen through";
    for (std::size_t i = 0; i < pictures.size(); ++i)
        EXPECT_TRUE(benchscreen::ShowsPage(pictures[i], settled))
            << "picture " << i << " of " << pictures.size() << " is not the home page ("
            << benchscreen::Undrawn(pictures[i]) << " of its pixels show the screen through, "
            << 100 * Differing(pictures[i], settled) << "% differ)";
}

// The home page comes into sight as it settles, its focus mark round its first
// control included, and no frame draws it again once it has: every frame that
// reaches the page area is seen as it stood, from the first.
TEST_F(StillnessTest, HomeComesInSettledAndIsNotDrawnAgain)
{
    // A minute change of the clock on the page would be a picture of its own.
    WaitForMinuteRoom(std::chrono::seconds(20));
    benchscreen::TolerateVanishingWindows();
    ASSERT_TRUE(shell.Start());
    FramePictures frames(shell.DisplayName(), shell.Pid());
    ASSERT_TRUE(frames.Ready());
    // The windows are made before anything is drawn into them (the desktop is mapped
    // with its first picture). The shell is held while its page is looked for and
    // watched: on a busy machine it could otherwise draw its one frame between the two.
    Window desktop = 0, page = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (;;) {
        kill(shell.Pid(), SIGSTOP);
        FindUnmappedPage(frames.Connection(), desktop, page);
        if (page)
            frames.Watch(desktop, page);
        kill(shell.Pid(), SIGCONT);
        if (page)
            break;
        ASSERT_LT(Clock::now(), deadline) << shell.Log();
        ASSERT_TRUE(shell.Running()) << shell.Log();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The page's first frame follows the end of its navigation, on a busy machine by
    // more than the second Collect waits: it is waited for too.
    std::vector<benchscreen::Picture> pictures;
    ASSERT_TRUE(frames.Collect(pictures, [&] {
        return !pictures.empty() && shell.Log().find("Navigate in complete: Trelin://home.page") != std::string::npos;
    })) << shell.Log();
    ASSERT_TRUE(Quiet());
    const benchscreen::Picture settled = benchscreen::Shoot(display, FindDesktop(display));
    ASSERT_FALSE(settled.pixels.empty()) << "the window never showed";
    ASSERT_FALSE(pictures.empty()) << "no frame of the page area was seen";
    for (std::size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(PageDiffering(pictures[i], settled), 0u)
            << "frame " << i << " of " << pictures.size() << " is not the settled home page";
    EXPECT_LE(FramesAfterTheLastChange({}, pictures), 1u)
        << "frames that drew the settled home page again, of " << pictures.size();
}

// A finger lifted after it stopped on a list, and a key that moves the focus, draw
// what they change and then stand still: at most the one frame that follows a
// change shows the same picture again, as the frame loop's interval has it.
TEST_F(StillnessTest, ALiftAndAKeyDrawNoFrameThatChangesNothing)
{
    Window desktop = 0;
    std::unique_ptr<FramePictures> watched;
    StartWatchingFrames(desktop, watched);
    if (HasFatalFailure())
        return;
    FramePictures &frames = *watched;
    const auto always = [] {
        return true;
    };
    std::vector<benchscreen::Picture> pictures;
    WaitForMinuteRoom(std::chrono::seconds(20));

    // Right: the mark goes from the first control to the weather.
    benchscreen::Picture before = benchscreen::Shoot(display, desktop);
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"key", "Right"}), 0);
    pictures.clear();
    ASSERT_TRUE(frames.Collect(pictures, [&] {
        return shell.Log().find(" at 390 60 76 40", from) != std::string::npos;
    })) << shell.Log().substr(from);
    ASSERT_FALSE(pictures.empty()) << "the key drew nothing";
    EXPECT_NE(PageDiffering(before, pictures.back()), 0u) << "the mark did not move";
    EXPECT_LE(FramesAfterTheLastChange(before, pictures), 1u)
        << "frames after the key that drew the same picture again, of " << pictures.size();

    // The calls page, whose list a finger drags, stops on and leaves.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"click", "353", std::to_string(374 + 52)}), 0); // the Calls tile
    ASSERT_TRUE(shell.WaitForLog("Navigate in complete: Trelin://calls.page", std::chrono::seconds(30), from))
        << shell.Log().substr(from);
    ASSERT_TRUE(Quiet());
    ASSERT_TRUE(frames.Collect(pictures, always)) << "the calls page never stood still";
    int originX = 0, originY = 0;
    Window child = 0;
    XTranslateCoordinates(display, desktop, DefaultRootWindow(display), 0, 0, &originX, &originY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), originX + 240, originY + 500, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    for (int y = 500; y >= 420; y -= 20) {
        XTestFakeMotionEvent(display, DefaultScreen(display), originX + 240, originY + y, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    XSync(display, False);
    // The finger stays where it stopped until the list does.
    ASSERT_TRUE(frames.Collect(pictures, always)) << "the list never stopped under the finger";
    before = benchscreen::Shoot(display, desktop);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    pictures.clear();
    ASSERT_TRUE(frames.Collect(pictures, always)) << "the frames never stopped after the lift";
    EXPECT_LE(FramesAfterTheLastChange(before, pictures), 1u)
        << "frames after the lift that drew the same picture again, of " << pictures.size();
}

// A key on a page of lists draws what it changes and no more: the focus mark's
// follower looks at the rows again and again while a list may still glide, and a
// look that only asks the list where its rows are draws nothing. On Calls, People
// and Text messages, each of a few keys that move the mark, from the filters or
// letters into the list and along its rows.
TEST_F(StillnessTest, AKeyOnAListPageDrawsNoFrameThatChangesNothing)
{
    Window desktop = 0;
    std::unique_ptr<FramePictures> watched;
    StartWatchingFrames(desktop, watched);
    if (HasFatalFailure())
        return;
    FramePictures &frames = *watched;
    const auto always = [] {
        return true;
    };
    std::vector<benchscreen::Picture> pictures;

    struct Page {
        const char *name;
        std::string address;
        std::vector<const char *> keys;
    } const pages[] = {
        {"Calls", "Trelin://calls.page", {"Right", "Down", "Down", "Down"}},
        {"People", "Trelin://people.page", {"Down", "Down", "Down", "Down"}},
        {"Text messages", "Trelin://folder.page?store=534d53", {"Down", "Down", "Down"}},
    };
    for (const Page &shown : pages) {
        SCOPED_TRACE(shown.name);
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunInstance({"--switchtopage", shown.address}), 0);
        ASSERT_TRUE(shell.WaitForLog("Navigate in complete: " + shown.address, std::chrono::seconds(30), from))
            << shell.Log().substr(from);
        ASSERT_TRUE(Quiet());
        pictures.clear();
        ASSERT_TRUE(frames.Collect(pictures, always)) << "the page never stood still";
        std::string drawn;
        for (const char *key : shown.keys) {
            SCOPED_TRACE(key);
            WaitForMinuteRoom(std::chrono::seconds(5));
            const benchscreen::Picture before = benchscreen::Shoot(display, desktop);
            ASSERT_EQ(shell.RunScreen({"key", key}), 0);
            pictures.clear();
            // Until the follower has done: no frame for a second and the log quiet.
            ASSERT_TRUE(frames.Collect(pictures, [&] { return bool(Quiet()); })) << "the frames never stopped";
            EXPECT_LE(FramesAfterTheLastChange(before, pictures), 1u)
                << "frames after the key that drew the same picture again, of " << pictures.size();
            drawn += (drawn.empty() ? "" : " ") + std::to_string(pictures.size());
        }
        // The frames each key drew, for the measuring notes.
        RecordProperty(std::string("frames_per_key_") + shown.name, drawn);
    }
}

TEST_F(StillnessTest, OnAStillPageEveryThreadSleepsUntilSomethingHappens)
{
    Window desktop = 0;
    StartStillAtHome(desktop);
    if (HasFatalFailure())
        return;
    // Ten seconds of the still page, clear of a minute change of its clock: no thread
    // of the shell wakes, whether by itself or woken from outside.
    const auto still = std::chrono::seconds(10);
    WaitForMinuteRoom(still);
    const benchusage::Usage before = benchusage::Read(shell.Pid());
    std::this_thread::sleep_for(still);
    ASSERT_TRUE(shell.Running()) << shell.Log();
    const benchusage::Usage woke = benchusage::Since(before, benchusage::Read(shell.Pid()));
    EXPECT_EQ(woke.WakeUps(), 0) << "threads that woke in 10 s of a still page: " << benchusage::Wakers(woke);

    // And none waits with a short time-out, about to wake by itself.
    std::string wakers;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    do {
        ASSERT_TRUE(shell.Running()) << shell.Log();
        wakers = Wakers(shell.Pid());
        if (wakers.empty())
            break;
        std::this_thread::yield();
    } while (Clock::now() < deadline);
    EXPECT_EQ(wakers, "") << "threads waiting with a short time-out while the page stands still";
}

TEST_F(StillnessTest, APointerMovingOverAStillPageDrawsNothing)
{
    Window desktop = 0;
    StartStillAtHome(desktop);
    if (HasFatalFailure())
        return;
    benchscreen::FrameCounter frames(shell.DisplayName(), desktop);
    ASSERT_TRUE(frames.Ready());
    long ticks = 0;
    EXPECT_EQ(FramesOfMotion(frames, desktop, ticks), 0u) << "frames drawn for a pointer moving over the home page";
    RecordProperty("home_motion_cpu_ticks", int(ticks));

    // The calls page, whose list watches every motion for a drag.
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"click", "353", std::to_string(374 + 52)}), 0); // the Calls tile
    ASSERT_TRUE(shell.WaitForLog("Navigate in complete: Trelin://calls.page", std::chrono::seconds(30), from))
        << shell.Log().substr(from);
    ASSERT_TRUE(Quiet());
    ASSERT_TRUE(FramesQuiet(frames));
    EXPECT_EQ(FramesOfMotion(frames, desktop, ticks), 0u) << "frames drawn for a pointer moving over the calls page";
    RecordProperty("calls_motion_cpu_ticks", int(ticks));

    // A drag on the same list still moves it: motion with a finger down draws.
    const std::size_t dragFrom = frames.Count();
    int originX = 0, originY = 0;
    Window child = 0;
    XTranslateCoordinates(display, desktop, DefaultRootWindow(display), 0, 0, &originX, &originY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), originX + 240, originY + 500, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    for (int y = 500; y > 200; y -= 20) {
        XTestFakeMotionEvent(display, DefaultScreen(display), originX + 240, originY + y, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(FramesQuiet(frames));
    EXPECT_GT(frames.Count(), dragFrom) << "a drag on the calls list drew nothing";
}

} // namespace
