// The shell as a user meets it, on the bundled content set up as tools/run sets it
// up. Run under an X server (xvfb-run -a); each process benchmark starts its own Xvfb
// through the tests' process helper.
//
// - Start to the home page: from spawning Trelin until its window shows the bundled
//   home page whole (see BM_ShellStartToHomePage), and how many other pictures came
//   first (goal: none).
// - One frame of a page transition between the bundled top-level pages, against one
//   frame of the home page standing still (the fake clock makes every call one update
//   and one render, with no sleep).
// - A still home page: CPU time and wake-ups of the shell (every thread) over 5 s
//   clear of a minute change of its clock, side by side with a thread that polls
//   every 5 ms as the message wait once did. The goal for the shell is no CPU and no
//   periodic wake-ups; the UI thread's own count is given apart from the process's
//   (which includes the platform's helper threads). No frame is rendered while the
//   page stands still: the shell writes nothing to its log meanwhile either
//   (log_bytes_while_still).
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
#include "tests/shell/process/ShellProcess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include "bench/DesktopWatch.h"
#include "bench/DeviceAsRun.h"
#include "bench/InterleavedRounds.h"
#include "bench/ProcessUsage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using shelltest::ShellProcess;

constexpr const char *kHomeIn = "Navigate in complete: Trelin://home.page";

// Spawn to the bundled home page whole in the window: the first picture that is the
// settled home page (a window that has only appeared, or shows part of the page or the
// screen through, is not yet), and how many other pictures it showed first.
void BM_ShellStartToHomePage(benchmark::State &state)
{
    int otherPictures = 0;
    double windowMs = 0;
    for (auto _ : state) {
        ShellProcess shell;
        if (!shell.DisplayReady()) {
            state.SkipWithError(shell.Error().c_str());
            return;
        }
        const std::string error = benchdevice::PrepareAsRun(shell);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchscreen::TolerateVanishingWindows();
        Display *display = XOpenDisplay(shell.DisplayName().c_str());
        if (!display) {
            state.SkipWithError("no X display");
            return;
        }
        benchscreen::PaintScreen(display);
        benchscreen::WaitForMinuteRoom(std::chrono::seconds(5));
        const auto start = Clock::now();
        shell.Start();
        const benchscreen::Arrival arrival = benchscreen::WatchArrival(
            display, start, [&] { return benchscreen::FindDesktop(display); },
            [&] { return shell.Log().find(kHomeIn) != std::string::npos; }, [&] { return shell.Running(); });
        XCloseDisplay(display);
        if (arrival.pageMs < 0) {
            state.SkipWithError(("the home page never stood whole: " + arrival.failure).c_str());
            return;
        }
        otherPictures = std::max(otherPictures, arrival.otherPictures);
        windowMs = std::max(windowMs, arrival.windowMs);
        state.SetIterationTime(arrival.pageMs / 1000.0);
    }
    // At their worst: a start shows nothing but the home page.
    state.counters["pictures_before_home"] = otherPictures;
    state.counters["window_ms_slowest"] = windowMs;
    state.counters["load"] = benchrounds::LoadAverage();
}
BENCHMARK(BM_ShellStartToHomePage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr auto kStillFor = std::chrono::seconds(5);

void BM_StillPageShell(benchmark::State &state)
{
    for (auto _ : state) {
        ShellProcess shell;
        const std::string error = shell.DisplayReady() ? benchdevice::PrepareAsRun(shell) : shell.Error();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (!shell.Start() || !shell.WaitForLog(kHomeIn)) {
            state.SkipWithError("the shell did not start on its home page");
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
        // The home page's clock draws at a minute change, as it must.
        benchscreen::WaitForMinuteRoom(kStillFor);
        size = shell.LogSize();
        const benchusage::Usage before = benchusage::Read(shell.Pid());
        std::this_thread::sleep_for(kStillFor);
        const benchusage::Usage still = benchusage::Since(before, benchusage::Read(shell.Pid()));
        const double seconds = std::chrono::duration<double>(kStillFor).count();
        state.counters["cpu_ms_per_s"] = still.CpuMs() / seconds;
        state.counters["wakeups_per_s"] = double(still.WakeUps()) / seconds;
        state.counters["ui_thread_wakeups_per_s"] = double(still.MainWakeUps()) / seconds;
        state.counters["log_bytes_while_still"] = double(shell.LogSize() - size);
        state.counters["load"] = benchrounds::LoadAverage();
        std::printf("still home page for %.0f s: threads that woke: %s\n", seconds, benchusage::Wakers(still).c_str());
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

// The in-process shell's device root with the music engine and the album's indexer
// linked in, as tools/run links them (without them the music page waits for an engine
// that never comes).
void LinkPrograms(const std::string &device)
{
    const std::string command = "TRELIN_DEVICE_ROOT='" + device + "' " TRELIN_DEVICE_PROGRAM " install '" +
                                std::string(TRELIN_BUILD_FOLDER) + "' >/dev/null";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "bench_shell: could not link the programs into %s\n", device.c_str());
    // The programs the shell starts find its device root and runtime folder where a
    // started shell's would: in their environment.
    setenv("TRELIN_DEVICE_ROOT", device.c_str(), 1);
    setenv("TRELIN_RUNTIME_DIR", (std::filesystem::path(device).parent_path() / "run").c_str(), 1);
}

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
        InProcessShell shell(LinkPrograms);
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
        InProcessShell shell(LinkPrograms);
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
