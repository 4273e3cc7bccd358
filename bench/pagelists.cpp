// Two long list pages as a person opens them, the shell running as a process of
// its own on its own X server (Xvfb) over a device root seeded with text messages
// and 10,000 calls: the text messages' list (its conversations, one per person)
// against the calls page. Two stores of texts: 10,000 from 200 senders, one every
// ten minutes, and 5,000 from 5,000 numbers all at one minute (as many
// conversations as texts, none older than another). Each round starts from the
// still home page, asks the running shell for the page as a second instance does
// (`Trelin --switchtopage URL`) and takes pictures of the window until the page is
// in and its picture has not changed for a while. Timed: from the request to the
// page's lasting picture (the first picture that already looks as the window does
// in the end), and how many other pictures the window showed in between (a page
// drawn before its rows are there, or a list that changes once the rest of it has
// loaded). The side that goes first alternates; the figure is the median of the
// rounds' ratios, with the load beside it. Goal: the messages list at most 0.4 of
// the calls page's time, which a run judges but in a brief one. Its CPU figure is the
// shell's CPU over the change and the 1.5 s of stillness after it: the rest of the
// texts, loaded a slice at a time after the page is in, counts there.
// TRELIN_BENCH_SHELL names another build's Trelin to measure instead of this
// build's (its content then comes from TRELIN_SOURCE_DIR's tree).
#include <benchmark/benchmark.h>

// After the benchmark library: Xlib's macros (None, Bool) would clash with it.
#include "bench/CallHistory.h"
#include "bench/DesktopWatch.h"
#include "bench/InterleavedRounds.h"
#include "tests/shell/process/ShellProcess.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using benchscreen::Clock;
using benchscreen::Picture;
using Ms = std::chrono::duration<double, std::milli>;

using benchscreen::kScreenColour;
const std::string kHome = "Trelin://home.page";
const std::string kCalls = "Trelin://calls.page?filter=all";
const std::string kMessagesList = "Trelin://folder.page?store=534d53"; // the store "SMS", in hex

// The texts of a run's store.
struct Texts {
    const char *name;
    int count;
    int senders;
    int minutesApart;
};
const Texts kStores[] = {
    {"10,000 texts from 200 senders, ten minutes apart", 10000, 200, 10},
    {"5,000 texts from 5,000 numbers, all at one minute", 5000, 5000, 0},
};

// The texts, received, back from a December evening, added to the store's first
// contents in the order they came (the oldest first), as a phone's store grows.
void AddMessages(const std::string &seedFile, const Texts &texts)
{
    std::ofstream seed(seedFile, std::ios::app | std::ios::binary);
    const std::time_t latest = 1796400000;
    for (int i = texts.count - 1; i >= 0; --i) {
        const std::time_t at = latest - std::time_t(i) * 60 * texts.minutesApart;
        std::tm utc{};
        gmtime_r(&at, &utc);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &utc);
        const std::string text = "Message " + std::to_string(i + 1) + ": see you at the station at " +
                                 std::to_string(8 + i % 12) + ":" + (i % 2 ? "30" : "15");
        const int sender = i % texts.senders;
        seed << "message\tSMS\tinbox\tIPM.SMStext\tSender " << (sender + 1) << "\t+44 7700 9" << (20000 + sender)
             << '\t' << text << '\t' << when << '\t' << (i % 7 == 0 ? 0 : 1) << "\t+15550000\tplain:" << text << '\n';
    }
}

class Run {
public:
    explicit Run(const Texts &texts)
    {
        if (!shell.DisplayReady())
            return;
        if (const char *program = std::getenv("TRELIN_BENCH_SHELL"))
            shell.UseProgram(program);
        shell.PrepareDevice();
        benchcalls::WriteCallHistory(shell.DevicePath(""));
        benchcalls::ShowWholeHistory(shell.DevicePath(""));
        AddMessages(shell.DevicePath("messages.txt"), texts);
        benchscreen::TolerateVanishingWindows();
        display = XOpenDisplay(shell.DisplayName().c_str());
        if (!display)
            return;
        // The screen's own colour: what shows where a window has drawn nothing.
        XSetWindowBackground(display, DefaultRootWindow(display), kScreenColour);
        XClearWindow(display, DefaultRootWindow(display));
        XSync(display, False);
        if (!shell.Start({}) || !shell.WaitForLog("Navigate in complete: ", std::chrono::seconds(90))) {
            error = "the shell did not start";
            return;
        }
        ready = Still(std::chrono::seconds(60));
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

    // Waits until the window's picture and the log have not changed for 1.5 s.
    bool Still(std::chrono::seconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        Picture last;
        std::size_t log = shell.LogSize();
        auto since = Clock::now();
        while (Clock::now() - since < std::chrono::milliseconds(1500)) {
            if (Clock::now() > deadline || !shell.Running())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Picture picture = benchscreen::Shoot(display, benchscreen::FindDesktop(display));
            if (picture.pixels.empty() || !(picture == last) || shell.LogSize() != log) {
                last = std::move(picture);
                log = shell.LogSize();
                since = Clock::now();
            }
        }
        return true;
    }

    // What one page change showed: when its lasting picture came, counted from
    // the request, and the other pictures before it.
    struct Change {
        double lastingMs = -1;
        double firstMs = -1; // the first picture that differs from the page before
        int otherPictures = 0;
    };

    // Asks for the page as a second instance does and watches the window until
    // the page has come in and its picture has stayed the same for 1.5 s.
    Change Open(const std::string &url)
    {
        Change change;
        const Window desktop = benchscreen::FindDesktop(display);
        const Picture before = benchscreen::Shoot(display, desktop);
        const std::size_t logFrom = shell.LogSize();
        const std::string arrived = "Navigate in complete: " + url;
        std::vector<std::pair<Clock::time_point, Picture>> seen;
        const auto start = Clock::now();
        int status = -1;
        std::thread request([&] { status = shell.RunInstance({"--switchtopage", url}); });
        auto changed = Clock::now();
        bool in = false;
        const auto deadline = start + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            Picture picture = benchscreen::Shoot(display, benchscreen::FindDesktop(display));
            const Picture &last = seen.empty() ? before : seen.back().second;
            if (!picture.pixels.empty() && !(picture == last)) {
                seen.emplace_back(Clock::now(), std::move(picture));
                changed = Clock::now();
            }
            in = in || shell.Log().find(arrived, logFrom) != std::string::npos;
            if (in && !seen.empty() && Clock::now() - changed > std::chrono::milliseconds(1500))
                break;
        }
        request.join();
        if (status != 0 || !in || seen.empty() || Clock::now() >= deadline)
            return change;
        change.firstMs = Ms(seen.front().first - start).count();
        const Picture &final = seen.back().second;
        if (benchscreen::Undrawn(final) != 0)
            return change;
        for (const auto &[at, picture] : seen) {
            if (benchscreen::ShowsPage(picture, final)) {
                change.lastingMs = Ms(at - start).count();
                return change;
            }
            ++change.otherPictures;
        }
        return change;
    }

    shelltest::ShellProcess shell;
    Display *display = nullptr;
    bool ready = false;
    std::string error;
};

void BM_MessagesListAgainstCalls(benchmark::State &state)
{
    const Texts &texts = kStores[state.range(0)];
    state.SetLabel(texts.name);
    Run run(texts);
    if (!run.ready) {
        state.SkipWithError(run.error.empty() ? "no X server" : run.error.c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<int> others[2];
        std::vector<double> firsts[2];
        std::string failure;
        long listed = benchcalls::kCalls; // the calls page's list, each time it came
        // One side's sample: from the still home page to the page's lasting picture.
        auto side = [&](int which, const std::string &url) {
            return [&, which, url](benchrounds::Sample &sample) {
                if (run.shell.RunInstance({"--switchtopage", kHome}) != 0 || !run.Still(std::chrono::seconds(60))) {
                    failure = "the home page did not come back";
                    return false;
                }
                long ticksBefore = 0, ticksAfter = 0, wakeUps = 0;
                const std::size_t logFrom = run.shell.LogSize();
                run.shell.Usage(ticksBefore, wakeUps);
                const Run::Change change = run.Open(url);
                run.shell.Usage(ticksAfter, wakeUps);
                if (change.lastingMs < 0) {
                    failure = url + " did not settle on a whole picture";
                    return false;
                }
                if (url == kCalls) {
                    listed = benchcalls::ListedCalls(run.shell.Log(), logFrom);
                    if (listed != benchcalls::kCalls)
                        return false;
                }
                sample.wall = change.lastingMs / 1000;
                // The shell's CPU over the change and the 1.5 s of stillness after it.
                sample.cpu = double(ticksAfter - ticksBefore) / double(sysconf(_SC_CLK_TCK));
                others[which].push_back(change.otherPictures);
                firsts[which].push_back(change.firstMs);
                std::printf("  %-14s lasting picture at %7.1f ms, first change at %7.1f ms, %d other picture(s)\n",
                            which == 0 ? "messages list" : "calls page", change.lastingMs, change.firstMs,
                            change.otherPictures);
                return true;
            };
        };
        const benchrounds::Figure figure =
            benchrounds::Interleave(benchrounds::Rounds(12), side(0, kMessagesList), side(1, kCalls));
        if (figure.rounds == 0) {
            if (benchcalls::ListsWholeHistory(state, listed))
                state.SkipWithError(failure.empty() ? "a round failed" : failure.c_str());
            return;
        }
        state.SetIterationTime(figure.top);
        benchrounds::Report(state, "messages list / calls page, request to lasting picture", "messages_ms", "calls_ms",
                            1000, 1000, "ms", figure);
        auto most = [](const std::vector<int> &values) {
            return *std::max_element(values.begin(), values.end());
        };
        state.counters["messages_other_pictures_max"] = most(others[0]);
        state.counters["calls_other_pictures_max"] = most(others[1]);
        std::printf("other pictures before the lasting one, most in a round: messages list %d, calls page %d\n",
                    most(others[0]), most(others[1]));
        std::printf("first change, medians: messages list %.1f ms, calls page %.1f ms\n",
                    benchrounds::Median(firsts[0]), benchrounds::Median(firsts[1]));
        // The goal, judged on the median of the rounds' ratios; a brief run's few
        // rounds beside every other benchmark say nothing of speed.
        constexpr double kGoal = 0.4;
        if (!(figure.ratio <= kGoal)) {
            char why[200];
            std::snprintf(why, sizeof why,
                          "the messages list's lasting picture takes %.2f of the calls page's, more than %.1f (%s)",
                          figure.ratio, kGoal, texts.name);
            benchrounds::MissedGoal(state, why);
        }
    }
}
BENCHMARK(BM_MessagesListAgainstCalls)
    ->DenseRange(0, int(std::size(kStores)) - 1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchcalls::RunBenchmarks(argc, argv);
}
