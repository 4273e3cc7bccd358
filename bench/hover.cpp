// The pointer passing over a page with no button down, as a mouse moves over the
// window: a page that stands still should neither draw nor work for it, whatever
// the page holds. The shell runs as a process of its own on its own X server (Xvfb)
// over a device root with 10,000 calls (bench/CallHistory.h); in each sample the
// page is shown and left to stand still, then the pointer moves over its area
// through XTEST at a steady 60 moves a second for a few seconds, and the shell's
// main thread's wake-ups (its voluntary context switches) and the window's frames
// (damage reports) are counted over the moves and the half second after them.
//
// Why the main thread alone: it is the thread that takes the input, runs the
// pages' scripts and their timers and draws, so each time it is woken is work the
// shell does for the motion. The GL driver's threads wake with every frame drawn,
// as many as the machine has cores, and would weigh a frame by the machine; a
// frame is counted on its own as the damage the X server saw.
//
// Each list page is measured against the still home page in interleaved rounds
// (the side that goes first alternating), and the figure is the median of the
// rounds' ratios of wake-ups (the CPU figure is the main thread's CPU time), with
// the load beside it; home against home shows the spread of one reading. Goal: over
// a list page no more wake-ups than over home (within the spread of two readings of
// one page: 1.05) and no more frames, which a run judges but in a brief one.
// TRELIN_BENCH_SHELL names another build's Trelin to measure instead of this
// build's (its content then comes from TRELIN_SOURCE_DIR's tree).
#include <benchmark/benchmark.h>

// After the benchmark library: Xlib's macros (None, Bool) would clash with it.
#include "bench/CallHistory.h"
#include "bench/DesktopWatch.h"
#include "bench/InterleavedRounds.h"
#include "bench/ProcessUsage.h"
#include "tests/shell/process/ShellProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using benchscreen::Clock;

const std::string kHome = "Trelin://home.page";

struct Page {
    const char *name;
    std::string address;
};
const Page kPages[] = {
    {"Calls", "Trelin://calls.page?filter=all"},
    {"People", "Trelin://people.page"},
    {"Text messages", "Trelin://folder.page?store=534d53"}, // the store "SMS", in hex
    {"home (the spread of one reading)", kHome},
};
constexpr int kHomeAgainstHome = 3;

constexpr int kMovesASecond = 60;
// After the last move: the shell takes it and, standing still, sleeps again.
constexpr auto kTail = std::chrono::milliseconds(500);

int MoveSeconds()
{
    return std::getenv("TRELIN_BENCH_BRIEF") ? 1 : 3;
}

// What one sample of moves cost the shell.
struct Hover {
    long mainWakeUps = 0;
    double mainCpuMs = 0;
    long allWakeUps = 0; // every thread's, the driver's included
    long frames = 0;
    std::string wakers;
};

class Run {
public:
    Run()
    {
        if (!shell.DisplayReady())
            return;
        if (const char *program = std::getenv("TRELIN_BENCH_SHELL"))
            shell.UseProgram(program);
        shell.PrepareDevice();
        benchcalls::WriteCallHistory(shell.DevicePath(""));
        benchcalls::ShowWholeHistory(shell.DevicePath(""));
        benchscreen::TolerateVanishingWindows();
        display = XOpenDisplay(shell.DisplayName().c_str());
        if (!display)
            return;
        benchscreen::PaintScreen(display);
        if (!shell.Start({}) || !shell.WaitForLog("Navigate in complete: " + kHome, std::chrono::seconds(90))) {
            error = "the shell did not start";
            return;
        }
        shown = kHome;
        ready = Settle(Clock::now(), [] { return true; });
        if (!ready)
            error = "the home page did not settle";
    }
    ~Run()
    {
        if (shell.Running()) {
            shell.RunInstance({"--close"});
            shell.Wait(std::chrono::seconds(20));
        }
        if (display)
            XCloseDisplay(display);
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    // Shows the page (as a second instance asks for it) unless it is shown, and
    // waits until it has come in whole and stood still for 1.5 s.
    bool Show(const std::string &url)
    {
        if (url == shown)
            return Settle(Clock::now(), [] { return true; });
        const std::size_t from = shell.LogSize();
        const auto start = Clock::now();
        if (shell.RunInstance({"--switchtopage", url}) != 0)
            return false;
        const std::string arrived = "Navigate in complete: " + url;
        if (!Settle(start, [&] { return shell.Log().find(arrived, from) != std::string::npos; }))
            return false;
        shown = url;
        if (url.rfind("Trelin://calls.page", 0) == 0)
            listed = benchcalls::ListedCalls(shell.Log(), from);
        return true;
    }

    // Moves the pointer over the page area at a steady rate, no button down.
    Hover Move()
    {
        benchscreen::WaitForMinuteRoom(std::chrono::seconds(MoveSeconds() + 2));
        const Window desktop = benchscreen::FindDesktop(display);
        int originX = 0, originY = 0;
        Window child = 0;
        XTranslateCoordinates(display, desktop, DefaultRootWindow(display), 0, 0, &originX, &originY, &child);
        benchscreen::Pointer pointer(display);
        // Across the page area's lists and tiles, never onto the strips.
        auto place = [&](int i) {
            pointer.Jump(originX + 40 + (i * 7) % 400, originY + 120 + (i * 13) % 400);
        };
        // The pointer comes onto the page first: its coming is not the motion
        // measured, nor is the report of the window's damage that the watch's start
        // may bring.
        benchscreen::FrameCounter frames(shell.DisplayName(), desktop);
        place(0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::size_t framesBefore = frames.Count();
        const benchusage::Usage before = benchusage::Read(shell.Pid());
        const auto start = Clock::now();
        const int moves = MoveSeconds() * kMovesASecond;
        for (int i = 1; i <= moves; ++i) {
            std::this_thread::sleep_until(start + i * std::chrono::microseconds(1'000'000 / kMovesASecond));
            place(i);
        }
        XSync(display, False);
        std::this_thread::sleep_for(kTail);
        const benchusage::Usage used = benchusage::Since(before, benchusage::Read(shell.Pid()));
        Hover hover;
        hover.mainWakeUps = used.MainWakeUps();
        hover.mainCpuMs = used.MainCpuMs();
        hover.allWakeUps = used.WakeUps();
        hover.frames = long(frames.Count() - framesBefore);
        hover.wakers = benchusage::Wakers(used);
        return hover;
    }

    shelltest::ShellProcess shell;
    Display *display = nullptr;
    std::string shown;
    long listed = benchcalls::kCalls; // the calls page's list, each time it came
    bool ready = false;
    std::string error;

private:
    template <class Arrived>
    bool Settle(Clock::time_point start, Arrived arrived)
    {
        const benchscreen::Arrival arrival = benchscreen::WatchArrival(
            display, start, [this] { return benchscreen::FindDesktop(display); }, arrived,
            [this] { return shell.Running(); });
        return arrival.pageMs >= 0;
    }
};

void BM_HoverAgainstStillHome(benchmark::State &state)
{
    const Page &page = kPages[state.range(0)];
    state.SetLabel(page.name);
    Run run;
    if (!run.ready) {
        state.SkipWithError(run.error.empty() ? "no X server" : run.error.c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<double> frames[2], allWakeUps[2];
        std::string failure;
        // One side's sample: the page standing still, then the moves over it.
        auto side = [&](int which, const std::string &url) {
            return [&, which, url](benchrounds::Sample &sample) {
                if (!run.Show(url)) {
                    failure = url + " did not come in and stand still";
                    return false;
                }
                if (run.listed != benchcalls::kCalls)
                    return false;
                const Hover hover = run.Move();
                sample.wall = double(hover.mainWakeUps);
                sample.cpu = hover.mainCpuMs / 1000;
                frames[which].push_back(double(hover.frames));
                allWakeUps[which].push_back(double(hover.allWakeUps));
                std::printf("  %-14s main thread woke %4ld times (%6.1f ms of CPU), %3ld frame(s); all threads: %s\n",
                            which == 0 ? page.name : "home", hover.mainWakeUps, hover.mainCpuMs, hover.frames,
                            hover.wakers.c_str());
                return true;
            };
        };
        const benchrounds::Figure figure =
            benchrounds::Interleave(benchrounds::Rounds(12), side(0, page.address), side(1, kHome));
        if (figure.rounds == 0) {
            if (benchcalls::ListsWholeHistory(state, run.listed))
                state.SkipWithError(failure.empty() ? "a round failed" : failure.c_str());
            return;
        }
        state.SetIterationTime(MoveSeconds());
        const double seconds = double(MoveSeconds()) + std::chrono::duration<double>(kTail).count();
        char name[160];
        std::snprintf(name, sizeof name, "%s / still home, main thread's wake-ups over %d moves (%d a second)",
                      page.name, MoveSeconds() * kMovesASecond, kMovesASecond);
        benchrounds::Report(state, name, "page_wakeups", "home_wakeups", 1, 1, "", figure);
        const double pageFrames = benchrounds::Median(frames[0]), homeFrames = benchrounds::Median(frames[1]);
        state.counters["page_frames"] = pageFrames;
        state.counters["home_frames"] = homeFrames;
        state.counters["page_wakeups_a_second"] = figure.top / seconds;
        state.counters["home_wakeups_a_second"] = figure.bottom / seconds;
        std::printf("a second: main thread %.1f against %.1f wake-ups; every thread %.1f against %.1f; frames, "
                    "medians: %.0f against %.0f\n",
                    figure.top / seconds, figure.bottom / seconds, benchrounds::Median(allWakeUps[0]) / seconds,
                    benchrounds::Median(allWakeUps[1]) / seconds, pageFrames, homeFrames);
        if (state.range(0) == kHomeAgainstHome)
            continue;
        // The goal, judged on the medians; a brief run's few rounds beside every
        // other benchmark say nothing. The margin is the spread of the median of 12
        // rounds' ratios between two readings of the same still page: home's
        // readings at load 7-11 (sd 4.5 % a reading), drawn again 20,000 times, give
        // a median over 1.05 about one time in 90 (at load 13-29, sd 7 %, one in ten).
        constexpr double kGoal = 1.05;
        if (!(figure.ratio <= kGoal) || pageFrames > homeFrames) {
            char why[240];
            std::snprintf(why, sizeof why,
                          "the pointer over %s woke the shell %.2f times as often as over the still home page "
                          "(at most %.2f), and drew %.0f frames against %.0f",
                          page.name, figure.ratio, kGoal, pageFrames, homeFrames);
            benchrounds::MissedGoal(state, why);
        }
    }
}
BENCHMARK(BM_HoverAgainstStillHome)
    ->DenseRange(0, int(std::size(kPages)) - 1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchcalls::RunBenchmarks(argc, argv);
}
