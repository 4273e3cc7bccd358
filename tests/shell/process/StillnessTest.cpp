// The shell as a person starts it and then leaves it alone, on the bundled
// content: the first picture the window shows is the home page (nothing drawn
// before it that the page does not show), and once the page stands still every
// thread of the shell sleeps until something happens (no thread waits with a
// short time-out, which is what a thread that wakes again and again does).
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

// After the test framework: Xlib's macros (None, Bool) would clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using shelltest::ShellProcess;

namespace {

using Clock = std::chrono::steady_clock;

// The screen's own colour: what shows where a window has drawn nothing.
constexpr std::uint32_t kScreenColour = 0xFF00FF;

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

std::vector<std::uint32_t> Shoot(Display *display, Window window)
{
    std::vector<std::uint32_t> pixels;
    XImage *image = window ? XGetImage(display, window, 0, 0, 480, 640, AllPlanes, ZPixmap) : nullptr;
    if (!image)
        return pixels;
    pixels.resize(480 * 640);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 480; ++x)
            pixels[std::size_t(y * 480 + x)] = std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > 8 || d < -8)
            return false;
    }
    return true;
}

// The share of the pixels drawn in `earlier` that `final` does not show.
double Foreign(const std::vector<std::uint32_t> &earlier, const std::vector<std::uint32_t> &final)
{
    std::size_t foreign = 0;
    for (std::size_t i = 0; i < earlier.size(); ++i)
        foreign += earlier[i] != kScreenColour && !Near(earlier[i], final[i]);
    return earlier.empty() ? 0.0 : double(foreign) / double(earlier.size());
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

    ShellProcess shell;
    Display *display = nullptr;
};

TEST_F(StillnessTest, TheFirstPictureIsTheHomePage)
{
    ASSERT_TRUE(shell.Start());
    // Every different picture of the window from the moment it can be seen until
    // the home page has come in.
    std::vector<std::vector<std::uint32_t>> pictures;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (shell.Log().find("Navigate in complete: Trelin://home.page") == std::string::npos) {
        ASSERT_LT(Clock::now(), deadline) << shell.Log();
        ASSERT_TRUE(shell.Running()) << shell.Log();
        std::vector<std::uint32_t> picture = Shoot(display, FindDesktop(display));
        if (!picture.empty() && (pictures.empty() || picture != pictures.back()))
            pictures.push_back(std::move(picture));
    }
    ASSERT_TRUE(Quiet());
    // The page as it stands once it has come in and settled.
    const std::vector<std::uint32_t> settled = Shoot(display, FindDesktop(display));
    ASSERT_FALSE(settled.empty()) << "the window never showed";
    for (std::size_t i = 0; i < pictures.size(); ++i)
        // A clock in a strip may have moved on meanwhile: a few pixels may differ.
        EXPECT_LT(Foreign(pictures[i], settled), 0.02) << "picture " << i << " of " << pictures.size()
                                                       << " shows what the home page does not";
}

TEST_F(StillnessTest, OnAStillPageEveryThreadSleepsUntilSomethingHappens)
{
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.WaitForLog("Navigate in complete: Trelin://home.page")) << shell.Log();
    ASSERT_TRUE(Quiet());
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

} // namespace
