// The shell as a user meets it, on the tests' own content (a still red home page and
// a green second one). Run under an X server (xvfb-run -a); each process
// benchmark starts its own Xvfb through the tests' process helper.
//
// - Start to first frame: from spawning Trelin until its page area shows something.
// - One frame of a page transition, against one frame of the same page standing still
//   (the fake clock makes every call one update and one render, with no sleep).
// - A still page: CPU time and wake-ups of the shell (every thread) over 5 s, side by
//   side with a thread that polls every 5 ms as the message wait once did. The goal
//   for the shell is no CPU and no periodic wake-ups; the UI thread's own count is
//   given apart from the process's (which includes the platform's helper threads).
//   No frame is rendered while the page stands still: the shell writes nothing to
//   its log meanwhile either (log_bytes_while_still).
#include "platform/clock/Clock.h"
#include "platform/fs/CePath.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/window/Window.h"
#include "shell/Application.h"
#include "shell/MainWindow.h"
#include "shell/Navigation.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "shell/ScriptStates.h"
#include "shell/ShellMain.h"
#include "bench/InProcessShell.h"
#include "swig/ShellScriptModules.h"
#include "tests/shell/process/FixtureContent.h"
#include "tests/shell/process/ShellProcess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using shelltest::ShellProcess;

// True once any of a grid of points in the page area is not black.
bool PageShown(Display *display)
{
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return false;
    bool shown = false;
    for (unsigned i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
            attributes.width != 480 || attributes.height != 640)
            continue;
        XImage *image = XGetImage(display, children[i], 0, 52, 480, 536, AllPlanes, ZPixmap);
        if (!image)
            continue;
        for (int y = 8; y < 536 && !shown; y += 32)
            for (int x = 8; x < 480 && !shown; x += 32)
                shown = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
        XDestroyImage(image);
    }
    if (children)
        XFree(children);
    return shown;
}

void BM_ShellStartToFirstFrame(benchmark::State &state)
{
    for (auto _ : state) {
        ShellProcess shell;
        if (!shell.DisplayReady()) {
            state.SkipWithError(shell.Error().c_str());
            return;
        }
        shell.PrepareDevice();
        shelltest::WriteFixtureContent(shell.DevicePath(""));
        const auto start = Clock::now();
        shell.Start();
        Display *display = nullptr;
        bool shown = false;
        while (!shown && shell.Running() && Clock::now() - start < std::chrono::seconds(30)) {
            if (!display)
                display = XOpenDisplay(shell.DisplayName().c_str());
            shown = display && PageShown(display);
            if (!shown)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (display)
            XCloseDisplay(display);
        if (!shown) {
            state.SkipWithError("the first page never showed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ShellStartToFirstFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// CPU ticks and voluntary context switches summed over every thread of a process,
// and the switches of its main thread (the UI thread) alone.
void ProcessUsage(pid_t pid, long &cpuTicks, long &wakeUps, long &uiWakeUps)
{
    cpuTicks = 0;
    wakeUps = 0;
    uiWakeUps = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        if (close != std::string::npos) {
            std::istringstream fields(text.substr(close + 2));
            std::string field;
            for (int index = 3; fields >> field && index <= 15; ++index)
                if (index == 14 || index == 15)
                    cpuTicks += std::atol(field.c_str());
        }
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                wakeUps += std::atol(line.substr(24).c_str());
                if (task.path().filename() == std::to_string(pid))
                    uiWakeUps = std::atol(line.substr(24).c_str());
            }
    }
}

constexpr auto kStillFor = std::chrono::seconds(5);

void BM_StillPageShell(benchmark::State &state)
{
    for (auto _ : state) {
        ShellProcess shell;
        if (shell.DisplayReady()) {
            shell.PrepareDevice();
            shelltest::WriteFixtureContent(shell.DevicePath(""));
        }
        if (!shell.DisplayReady() || !shell.Start()) {
            state.SkipWithError("the shell did not start");
            return;
        }
        // Started and its first bursts over: the log has gone quiet for a while.
        std::size_t size = 0;
        const auto quietSince = Clock::now();
        auto lastChange = quietSince;
        while (Clock::now() - lastChange < std::chrono::seconds(2) && Clock::now() - quietSince < std::chrono::seconds(30)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (shell.LogSize() != size) {
                size = shell.LogSize();
                lastChange = Clock::now();
            }
        }
        if (!shell.Running()) {
            state.SkipWithError("the shell ended");
            return;
        }
        long cpuBefore = 0, wakeBefore = 0, uiBefore = 0, cpuAfter = 0, wakeAfter = 0, uiAfter = 0;
        ProcessUsage(shell.Pid(), cpuBefore, wakeBefore, uiBefore);
        std::this_thread::sleep_for(kStillFor);
        ProcessUsage(shell.Pid(), cpuAfter, wakeAfter, uiAfter);
        const double seconds = std::chrono::duration<double>(kStillFor).count();
        state.counters["cpu_ms_per_s"] = double(cpuAfter - cpuBefore) * 1000.0 / double(sysconf(_SC_CLK_TCK)) / seconds;
        state.counters["wakeups_per_s"] = double(wakeAfter - wakeBefore) / seconds;
        state.counters["ui_thread_wakeups_per_s"] = double(uiAfter - uiBefore) / seconds;
        state.counters["log_bytes_while_still"] = double(shell.LogSize() - size);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StillPageShell)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The reference: a thread that wakes every 5 ms to poll, as the message wait did.
void BM_StillPagePollingReference(benchmark::State &state)
{
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<long> wakes{0};
        std::thread poller([&] {
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++wakes;
            }
        });
        std::this_thread::sleep_for(kStillFor);
        stop = true;
        poller.join();
        const double seconds = std::chrono::duration<double>(kStillFor).count();
        state.counters["wakeups_per_s"] = double(wakes) / seconds;
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StillPagePollingReference)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

std::vector<lodrin::URL> PageUrls(Trelin::Application &application)
{
    std::vector<lodrin::URL> urls;
    Trelin::Navigation *navigation = application.GetNavigation();
    Trelin::PageGroup *group = navigation ? navigation->GetTopLevelPageGroup() : nullptr;
    if (!group)
        return urls;
    for (const auto &[order, page] : group->GetPagesByOrder())
        if (page)
            urls.push_back(page->GetPath());
    return urls;
}

void BM_PageTransitionFrame(benchmark::State &state)
{
    platform::clock::SetFake(true);
    {
        InProcessShell shell([](const std::string &device) { shelltest::WriteFixtureContent(device); });
        if (!shell.application) {
            state.SkipWithError(("the shell did not start: " + shell.Error()).c_str());
            platform::clock::SetFake(false);
            return;
        }
        const std::vector<lodrin::URL> pages = PageUrls(*shell.application);
        if (pages.size() < 2) {
            state.SkipWithError("the content has fewer than two pages");
            platform::clock::SetFake(false);
            return;
        }
        std::size_t next = 1;
        int frames = 0;
        for (auto _ : state) {
            state.PauseTiming();
            shell.application->GetNavigation()->Navigate(pages[next]);
            next = (next + 1) % pages.size();
            platform::clock::AdvanceFake(34'000'000);
            state.ResumeTiming();
            // The first frame of the transition: both pages on screen.
            benchmark::DoNotOptimize(shell.application->RenderFrame(true));
            ++frames;
            state.PauseTiming();
            shell.Settle();
            state.ResumeTiming();
        }
        state.counters["frames"] = frames;
    }
    platform::clock::SetFake(false);
}
BENCHMARK(BM_PageTransitionFrame)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_StillPageFrame(benchmark::State &state)
{
    platform::clock::SetFake(true);
    {
        InProcessShell shell([](const std::string &device) { shelltest::WriteFixtureContent(device); });
        if (!shell.application) {
            state.SkipWithError(("the shell did not start: " + shell.Error()).c_str());
            platform::clock::SetFake(false);
            return;
        }
        tavra::Movie *movie = shell.application->GetMovie();
        for (auto _ : state) {
            movie->UpdateReset();
            benchmark::DoNotOptimize(shell.application->RenderFrame(true));
        }
    }
    platform::clock::SetFake(false);
}
BENCHMARK(BM_StillPageFrame)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
