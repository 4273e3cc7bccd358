// The shell side by side with a peer made with a mainstream toolkit (Qt Quick's
// qmlscene, tools/peer/*.qml), one after the other on one X server (Xvfb, Mesa's
// software GL for both), showing the same home page and the calls page over a
// call history of 10,000 entries. tools/peer/compare installs the peer and runs
// this; without qmlscene the comparisons skip and the shell's own figures remain.
//
// - Start: spawn to the home page in sight (a window that has appeared but still
//   shows the screen through is not yet), and how many other pictures the window
//   showed first (goal: shell <= 0.7 of the peer's time, and none).
// - Still home page: frames and wake-ups of every thread over 10 s between two
//   minute changes (goal: none).
// - Drag on the calls list: CPU per frame and frames per second while a finger
//   drags, and how long frames go on after it stopped (goal: CPU at most the
//   peer's, and no frame more than one frame interval late).
// - Fling: wake-ups of the UI thread per frame while the list moves by itself,
//   and during a page transition (goal: at most two).
// - Clock: the shell's home page over two minutes: frames against minute changes
//   (goal: one frame per change, nothing in between).
//
// The shell's list page is the bundled calls page, addressed by URL; its device
// root gets the 10,000 entries from code, and that root's copy of the page lists
// them all, whatever cut of the history the page makes (bench/CallHistory.h). A
// shell side that lists fewer than the peer's 10,000 rows would be measured doing
// less: the run then fails (exits with 1) and says so.
#include <benchmark/benchmark.h>

// After the benchmark library: Xlib's macros (None, Bool) would clash with it.
#include "bench/CallHistory.h"
#include "bench/DesktopWatch.h"
#include "bench/InterleavedRounds.h"
#include "bench/ProcessUsage.h"
#include "tests/shell/process/ShellProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using benchscreen::Clock;
using benchscreen::FrameCounter;
using benchscreen::Picture;
using benchscreen::Pointer;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kTop = 52; // the page area's top in the desktop window
constexpr auto kFrameInterval = std::chrono::microseconds(33325);
using benchscreen::kScreenColour;

enum class Page { Home, Calls };

void Wait(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

// tools/check-benchmarks only checks that each benchmark still measures: it asks
// for brief runs, and the long watches shrink to a few seconds.
std::chrono::seconds Watch(std::chrono::seconds full)
{
    const char *brief = std::getenv("TRELIN_BENCH_BRIEF");
    return brief && *brief && *brief != '0' ? std::min(full, std::chrono::seconds(2)) : full;
}

// The home page's clock (and the top strip's) draws at each minute change, which a
// still page must do: a watch of a still page starts after a change, with room
// before the next.
void WaitForMinuteRoom(std::chrono::seconds watch)
{
    constexpr long kSettle = 2; // seconds for the change's frames to be drawn
    const long intoMinute = long(std::time(nullptr) % 60);
    if (intoMinute >= kSettle && 60 - intoMinute > long(watch.count()) + 1)
        return;
    const long toNext = intoMinute < kSettle ? kSettle - intoMinute : 60 - intoMinute + kSettle;
    std::this_thread::sleep_for(std::chrono::seconds(toNext));
}

std::string PeerDir()
{
    if (const char *dir = std::getenv("TRELIN_PEER_DIR"))
        return dir;
    return TRELIN_PEER_SOURCE;
}

std::string Qmlscene()
{
    for (const char *path : {"/usr/bin/qmlscene", "/usr/lib/qt5/bin/qmlscene"})
        if (std::filesystem::exists(path))
            return path;
    return {};
}


// One program on the run's X server showing one page.
class Subject {
public:
    virtual ~Subject() = default;
    virtual const char *Name() const = 0;
    virtual bool Start(Page page) = 0;
    virtual void Stop() = 0;
    virtual pid_t Pid() const = 0;
    virtual bool Running() = 0;
    // After the page is shown: true once the program has stopped changing things.
    virtual bool Settle(FrameCounter &frames) = 0;
    // Whether the program says the page has come in (a program that says nothing
    // answers true: its pictures tell).
    virtual bool Arrived(Page page) = 0;
};

class ShellSubject : public Subject {
public:
    explicit ShellSubject(shelltest::ShellProcess &shell) : m_shell(shell) {}
    const char *Name() const override { return "shell"; }
    bool Start(Page page) override
    {
        std::vector<std::string> arguments;
        if (page == Page::Calls)
            arguments = {"--switchtopage", "Trelin://calls.page?filter=all"};
        m_logFrom = m_shell.LogSize();
        return m_shell.Start(arguments);
    }
    void Stop() override
    {
        if (m_shell.Running()) {
            m_shell.Kill(SIGKILL);
            m_shell.Wait(std::chrono::seconds(10));
        }
    }
    pid_t Pid() const override { return m_shell.Pid(); }
    bool Running() override { return m_shell.Running(); }
    bool Settle(FrameCounter &frames) override
    {
        // Its log and its frames both quiet for a while.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        std::size_t size = m_shell.LogSize(), count = frames.Count();
        auto quietSince = Clock::now();
        while (Clock::now() - quietSince < std::chrono::milliseconds(1500)) {
            if (Clock::now() > deadline || !m_shell.Running())
                return false;
            Wait(std::chrono::milliseconds(50));
            if (m_shell.LogSize() != size || frames.Count() != count) {
                size = m_shell.LogSize();
                count = frames.Count();
                quietSince = Clock::now();
            }
        }
        return true;
    }
    std::string LogSince() const { return m_shell.Log().substr(std::min(m_logFrom, m_shell.Log().size())); }
    // How many calls the list of the page shown since the start holds; -1 for none.
    long ListedCalls() const { return benchcalls::ListedCalls(m_shell.Log(), m_logFrom); }
    bool Arrived(Page page) override
    {
        // The first page to come in is the start page, whatever its name.
        return LogSince().find(page == Page::Home ? "Navigate in complete: "
                                                  : "Navigate in complete: Trelin://calls.page") != std::string::npos;
    }

private:
    shelltest::ShellProcess &m_shell;
    std::size_t m_logFrom = 0;
};

class PeerSubject : public Subject {
public:
    PeerSubject(std::string display, std::string folder) : m_display(std::move(display)), m_folder(std::move(folder)) {}
    ~PeerSubject() override { Stop(); }
    const char *Name() const override { return "peer"; }
    bool Start(Page page) override
    {
        const std::string program = Qmlscene();
        if (program.empty())
            return false;
        std::vector<std::string> arguments = {program, m_folder + (page == Page::Home ? "/home.qml" : "/list.qml")};
        std::vector<std::string> environment;
        // qmlscene as its users run it: the rasteriser's setting a run gives the shell
        // (bench/raster/matrix) is not passed on.
        for (char **e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QT_", 3) != 0 &&
                std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0)
                environment.emplace_back(*e);
        environment.push_back("DISPLAY=" + m_display);
        environment.push_back("QT_QPA_PLATFORM=xcb");
        std::vector<char *> argv, envp;
        for (std::string &a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string &e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (m_folder + "/peer.log").c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const bool started = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        return started;
    }
    void Stop() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }
    pid_t Pid() const override { return m_pid; }
    bool Arrived(Page) override { return true; }
    bool Running() override
    {
        if (m_pid <= 0)
            return false;
        if (waitpid(m_pid, nullptr, WNOHANG) == 0)
            return true;
        m_pid = 0;
        return false;
    }
    bool Settle(FrameCounter &frames) override
    {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        std::size_t count = frames.Count();
        auto quietSince = Clock::now();
        while (Clock::now() - quietSince < std::chrono::milliseconds(1500)) {
            if (Clock::now() > deadline || !Running())
                return false;
            Wait(std::chrono::milliseconds(50));
            if (frames.Count() != count) {
                count = frames.Count();
                quietSince = Clock::now();
            }
        }
        return true;
    }

private:
    std::string m_display;
    std::string m_folder;
    pid_t m_pid = 0;
};

// The run: one X server, the shell's device root, the peer's folder.
class Run {
public:
    Run()
    {
        if (!shell.DisplayReady())
            return;
        shell.PrepareDevice();
        benchcalls::WriteCallHistory(shell.DevicePath(""));
        benchcalls::ShowWholeHistory(shell.DevicePath(""));
        peerFolder = shell.Base() + "/peer";
        std::filesystem::create_directories(peerFolder);
        for (const char *file : {"Desktop.qml", "home.qml", "list.qml"})
            std::filesystem::copy_file(PeerDir() + "/" + file, peerFolder + "/" + file);
        std::filesystem::copy_file(shell.DevicePath("Windows/Trelin/images/home.png"), peerFolder + "/home.png");
        benchscreen::TolerateVanishingWindows();
        display = XOpenDisplay(shell.DisplayName().c_str());
        if (display) {
            // The screen's own colour: what shows where a window has drawn nothing.
            XSetWindowBackground(display, DefaultRootWindow(display), kScreenColour);
            XClearWindow(display, DefaultRootWindow(display));
            XSync(display, False);
        }
    }
    ~Run()
    {
        if (display)
            XCloseDisplay(display);
    }
    bool Ready() const { return display != nullptr; }

    // When a start reached the screen: its window first there (its first picture,
    // drawn or not), and the page in sight, both since the spawn (negative when the
    // page never settled); the other pictures are those it showed first.
    struct Arrival {
        double windowMs = -1.0;
        double pageMs = -1.0;
        int otherPictures = 0;
        std::size_t undrawn = 0; // pixels of the settled picture that show the screen through
    };

    // Waits until the subject's window shows the page, settled: the program says
    // it has come in and the window's picture has not changed for a while. The page
    // is in sight with the first picture that shows it (benchscreen::ShowsPage); a
    // window that still shows the screen through anywhere does not yet. Every earlier
    // picture is another picture, whatever it shows (the screen through an undrawn
    // area included). A settled picture that still shows the screen through somewhere
    // is no page in sight (pageMs stays negative).
    Arrival ShowPage(Subject &subject, Page page, Clock::time_point start, Window &desktop)
    {
        Arrival arrival;
        std::vector<std::pair<Clock::time_point, Picture>> seen;
        const auto deadline = start + std::chrono::seconds(90);
        auto changed = Clock::now();
        while (Clock::now() < deadline && subject.Running()) {
            desktop = benchscreen::FindDesktop(display);
            Picture picture = benchscreen::Shoot(display, desktop);
            if (!picture.pixels.empty() && (seen.empty() || !(picture == seen.back().second))) {
                seen.emplace_back(Clock::now(), std::move(picture));
                changed = Clock::now();
            }
            if (!seen.empty() && subject.Arrived(page) && Clock::now() - changed > std::chrono::milliseconds(1500))
                break;
            Wait(std::chrono::milliseconds(1));
        }
        if (seen.empty() || !subject.Running() || Clock::now() >= deadline)
            return arrival;
        arrival.windowMs = Ms(seen.front().first - start).count();
        const Picture &final = seen.back().second;
        arrival.undrawn = benchscreen::Undrawn(final);
        if (arrival.undrawn != 0)
            return arrival;
        for (const auto &[at, picture] : seen) {
            if (benchscreen::ShowsPage(picture, final)) {
                arrival.pageMs = Ms(at - start).count();
                return arrival;
            }
            ++arrival.otherPictures;
        }
        return arrival;
    }

    // Starts the subject on the page and waits until it shows it and settles; a watch
    // given reads its size from the start.
    std::unique_ptr<FrameCounter> Open(Subject &subject, Page page, Window &desktop,
                                       benchusage::PeakWatch *watch = nullptr)
    {
        if (!subject.Start(page))
            return nullptr;
        if (watch)
            watch->Begin(subject.Pid());
        if (ShowPage(subject, page, Clock::now(), desktop).pageMs < 0)
            return nullptr;
        auto frames = std::make_unique<FrameCounter>(shell.DisplayName(), desktop);
        if (!frames->Ready() || !subject.Settle(*frames))
            return nullptr;
        return frames;
    }

    // The desktop window's origin on the screen.
    void Origin(Window desktop, int &x, int &y)
    {
        Window child = 0;
        XTranslateCoordinates(display, desktop, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    }

    shelltest::ShellProcess shell;
    std::string peerFolder;
    Display *display = nullptr;
};

Run &TheRun()
{
    static Run run;
    return run;
}

// After the subject settled on the calls page: whether it lists what the other
// side does (the shell's page the whole history; otherwise the run fails).
bool ListsWholeHistory(benchmark::State &state, Subject &subject)
{
    const auto *shell = dynamic_cast<const ShellSubject *>(&subject);
    if (!shell || benchcalls::ListsWholeHistory(state, shell->ListedCalls()))
        return true;
    subject.Stop();
    return false;
}

void Report(benchmark::State &state, const std::string &name, double shellValue, double peerValue, bool havePeer)
{
    state.counters["shell_" + name] = shellValue;
    if (havePeer) {
        state.counters["peer_" + name] = peerValue;
        state.counters["ratio_" + name] = peerValue > 0.0 ? shellValue / peerValue : 0.0;
    }
}

std::vector<double> Sorted(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

void BM_StartToHomePage(benchmark::State &state)
{
    Run &run = TheRun();
    if (!run.Ready()) {
        state.SkipWithError("no X server");
        return;
    }
    ShellSubject shell(run.shell);
    PeerSubject peer(run.shell.DisplayName(), run.peerFolder);
    const bool havePeer = !Qmlscene().empty();
    for (auto _ : state) {
        std::vector<double> times[2], windows[2];
        int pictures[2] = {0, 0};
        // The median of nine rounds, each starting both one after the other: a start
        // on a shared machine varies by a tenth from one round to the next.
        constexpr int kRounds = 9;
        for (int round = 0; round < kRounds; ++round) {
            Subject *subjects[2] = {&shell, &peer};
            for (int which = 0; which < (havePeer ? 2 : 1); ++which) {
                Subject &subject = *subjects[which];
                const auto start = Clock::now();
                if (!subject.Start(Page::Home)) {
                    state.SkipWithError((std::string(subject.Name()) + " did not start").c_str());
                    return;
                }
                Window desktop = 0;
                const Run::Arrival arrival = run.ShowPage(subject, Page::Home, start, desktop);
                subject.Stop();
                if (arrival.pageMs < 0) {
                    const std::string why = arrival.undrawn ? " left " + std::to_string(arrival.undrawn) +
                                                                  " pixels of its settled home page undrawn"
                                                            : " never showed the home page";
                    state.SkipWithError((std::string(subject.Name()) + why).c_str());
                    return;
                }
                times[which].push_back(arrival.pageMs);
                windows[which].push_back(arrival.windowMs);
                pictures[which] = std::max(pictures[which], arrival.otherPictures);
            }
        }
        const double shellMs = Sorted(times[0])[kRounds / 2];
        const double peerMs = havePeer ? Sorted(times[1])[kRounds / 2] : 0.0;
        Report(state, "start_ms", shellMs, peerMs, havePeer);
        // When the window first appeared, drawn or not: a window that shows the screen
        // through for a while before its page is not yet the page.
        Report(state, "window_ms", Sorted(windows[0])[kRounds / 2], havePeer ? Sorted(windows[1])[kRounds / 2] : 0.0,
               havePeer);
        Report(state, "pictures_before_home", pictures[0], pictures[1], havePeer);
        state.SetIterationTime(shellMs / 1000.0);
    }
}
BENCHMARK(BM_StartToHomePage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StillHomePage(benchmark::State &state)
{
    Run &run = TheRun();
    if (!run.Ready()) {
        state.SkipWithError("no X server");
        return;
    }
    ShellSubject shell(run.shell);
    PeerSubject peer(run.shell.DisplayName(), run.peerFolder);
    const bool havePeer = !Qmlscene().empty();
    const auto kStill = Watch(std::chrono::seconds(10));
    // Memory moves by a few hundred KiB from one start to the next (what the driver
    // compiles, when the threads ran): each figure is the median of rounds that start
    // both, one after the other, and the ratios are of those medians.
    const int rounds = kStill.count() >= 10 ? 3 : 1;
    for (auto _ : state) {
        Subject *subjects[2] = {&shell, &peer};
        const char *names[2] = {"shell", "peer"};
        std::vector<double> frames[2], wakeUps[2], cpu[2], resident[2], anonymous[2], peak[2];
        for (int round = 0; round < rounds; ++round) {
            for (int which = 0; which < (havePeer ? 2 : 1); ++which) {
                Subject &subject = *subjects[which];
                Window desktop = 0;
                benchusage::PeakWatch watch;
                std::unique_ptr<FrameCounter> counter = run.Open(subject, Page::Home, desktop, &watch);
                if (!counter) {
                    state.SkipWithError((std::string(subject.Name()) + " did not settle on the home page").c_str());
                    subject.Stop();
                    return;
                }
                WaitForMinuteRoom(kStill);
                const std::size_t framesBefore = counter->Count();
                const benchusage::Usage before = benchusage::Read(subject.Pid());
                Wait(kStill);
                const benchusage::Usage delta = benchusage::Since(before, benchusage::Read(subject.Pid()));
                long residentKiB = 0, anonymousKiB = 0, peakKiB = 0;
                benchusage::Memory(subject.Pid(), residentKiB, anonymousKiB, &peakKiB);
                peakKiB = std::max(peakKiB, watch.End());
                frames[which].push_back(double(counter->Count() - framesBefore));
                wakeUps[which].push_back(double(delta.WakeUps()));
                cpu[which].push_back(delta.CpuMs());
                resident[which].push_back(double(residentKiB));
                anonymous[which].push_back(double(anonymousKiB));
                peak[which].push_back(double(peakKiB));
                std::printf("still home page, %s, round %d: %ld KiB resident, %ld KiB anonymous, %ld KiB at the "
                            "peak; threads that woke in %lld s: %s\n",
                            names[which], round + 1, residentKiB, anonymousKiB, peakKiB, (long long)kStill.count(),
                            benchusage::Wakers(delta).c_str());
                subject.Stop();
            }
        }
        for (int which = 0; which < (havePeer ? 2 : 1); ++which) {
            const std::string prefix = names[which];
            // Frames and wake-ups at their worst: a still page must show none in any round.
            state.counters[prefix + "_frames"] = Sorted(frames[which]).back();
            state.counters[prefix + "_wakeups"] = Sorted(wakeUps[which]).back();
            state.counters[prefix + "_cpu_ms"] = Sorted(cpu[which])[rounds / 2];
        }
        Report(state, "resident_kib", Sorted(resident[0])[rounds / 2],
               havePeer ? Sorted(resident[1])[rounds / 2] : 0.0, havePeer);
        Report(state, "anonymous_kib", Sorted(anonymous[0])[rounds / 2],
               havePeer ? Sorted(anonymous[1])[rounds / 2] : 0.0, havePeer);
        // The whole process's peak resident size, from its start to the still page: the
        // kernel's or the largest read since it started, whichever is larger.
        Report(state, "peak_resident_kib", Sorted(peak[0])[rounds / 2], havePeer ? Sorted(peak[1])[rounds / 2] : 0.0,
               havePeer);
        state.SetIterationTime(double(kStill.count()));
    }
}
BENCHMARK(BM_StillHomePage)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// A finger on the list: down, up the list in even steps at 60 a second, still
// for a quarter of a second, up.
struct DragResult {
    double cpuMsPerFrame = 0;
    double framesPerSecond = 0;
    double lastFrameAfterStopMs = 0; // the last frame after the finger stopped moving, before it lifted
    double framesAfterStop = 0;
    bool moved = false;
    std::size_t frames = 0; // drawn while the finger moved: a CPU per frame needs some
};

DragResult Drag(Run &run, Subject &subject, Window desktop, FrameCounter &frames, int steps)
{
    DragResult result;
    int originX = 0, originY = 0;
    run.Origin(desktop, originX, originY);
    const Picture before = benchscreen::Shoot(run.display, desktop);
    Pointer pointer(run.display);
    const int x = originX + 240;
    int y = originY + kTop + 480;
    pointer.Jump(x, y);
    Wait(std::chrono::milliseconds(100));
    pointer.Press();
    Wait(std::chrono::milliseconds(50));
    const auto start = Clock::now();
    const benchusage::Usage usageBefore = benchusage::Read(subject.Pid());
    auto next = start;
    for (int step = 0; step < steps; ++step) {
        y -= 8;
        pointer.Jump(x, y);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    const auto stopped = Clock::now();
    const benchusage::Usage moving = benchusage::Since(usageBefore, benchusage::Read(subject.Pid()));
    Wait(std::chrono::milliseconds(250));
    const auto released = Clock::now();
    pointer.Release();
    Wait(std::chrono::milliseconds(750));
    const std::size_t during = frames.Between(start, stopped);
    result.frames = during;
    result.cpuMsPerFrame = during ? moving.CpuMs() / double(during) : 0.0;
    result.framesPerSecond = double(during) / std::chrono::duration<double>(stopped - start).count();
    // While the finger rests on the list, before it lifts (the lift is input of
    // its own, which a page may answer with a frame).
    for (Clock::time_point at : frames.Frames())
        if (at >= stopped && at < released) {
            result.framesAfterStop += 1;
            result.lastFrameAfterStopMs = std::max(result.lastFrameAfterStopMs, Ms(at - stopped).count());
        }
    result.moved = !(benchscreen::Shoot(run.display, desktop) == before);
    return result;
}

void BM_DragOnTheCallsList(benchmark::State &state)
{
    Run &run = TheRun();
    if (!run.Ready()) {
        state.SkipWithError("no X server");
        return;
    }
    ShellSubject shell(run.shell);
    PeerSubject peer(run.shell.DisplayName(), run.peerFolder);
    const bool havePeer = !Qmlscene().empty();
    for (auto _ : state) {
        DragResult results[2];
        Subject *subjects[2] = {&shell, &peer};
        for (int which = 0; which < (havePeer ? 2 : 1); ++which) {
            Subject &subject = *subjects[which];
            Window desktop = 0;
            std::unique_ptr<FrameCounter> frames = run.Open(subject, Page::Calls, desktop);
            if (!frames) {
                state.SkipWithError((std::string(subject.Name()) + " did not settle on the calls page").c_str());
                subject.Stop();
                return;
            }
            if (!ListsWholeHistory(state, subject))
                return;
            // Twice: the first drag brings in rows not seen before.
            Drag(run, subject, desktop, *frames, 30);
            subject.Settle(*frames);
            results[which] = Drag(run, subject, desktop, *frames, 45);
            subject.Stop();
            // A side that drew nothing, or whose list stayed where it was, did not do
            // what the other is measured doing: no figure of it compares.
            if (results[which].frames == 0 || !results[which].moved) {
                state.SkipWithError((std::string(subject.Name()) + (results[which].frames == 0
                                                                        ? " drew no frame while the finger dragged"
                                                                        : "'s list did not move under the drag"))
                                        .c_str());
                return;
            }
        }
        Report(state, "cpu_ms_per_frame", results[0].cpuMsPerFrame, results[1].cpuMsPerFrame, havePeer);
        Report(state, "frames_per_s", results[0].framesPerSecond, results[1].framesPerSecond, havePeer);
        Report(state, "last_frame_after_stop_ms", results[0].lastFrameAfterStopMs, results[1].lastFrameAfterStopMs,
               havePeer);
        Report(state, "frames_after_stop", results[0].framesAfterStop, results[1].framesAfterStop, havePeer);
        Report(state, "list_moved", results[0].moved, results[1].moved, havePeer);
        state.counters["frame_interval_ms"] = Ms(kFrameInterval).count();
        state.counters["shell_calls_listed"] = double(shell.ListedCalls());
        state.SetIterationTime(results[0].cpuMsPerFrame / 1000.0);
    }
}
BENCHMARK(BM_DragOnTheCallsList)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A pointer moving over the still calls list, no button held, at 60 moves a
// second: what each side spends on moves that change nothing. The median of
// rounds that run both, one after the other, with the machine's load beside.
void BM_PointerOverAStillPage(benchmark::State &state)
{
    Run &run = TheRun();
    if (!run.Ready()) {
        state.SkipWithError("no X server");
        return;
    }
    ShellSubject shell(run.shell);
    PeerSubject peer(run.shell.DisplayName(), run.peerFolder);
    const bool havePeer = !Qmlscene().empty();
    const auto kMoving = Watch(std::chrono::seconds(10));
    const int rounds = kMoving.count() >= 10 ? 5 : 1;
    for (auto _ : state) {
        Subject *subjects[2] = {&shell, &peer};
        std::vector<double> cpu[2], wakeUps[2], frames[2];
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < (havePeer ? 2 : 1); ++turn) {
                // Who goes first alternates from round to round.
                const int which = havePeer ? (turn + round) % 2 : 0;
                Subject &subject = *subjects[which];
                Window desktop = 0;
                std::unique_ptr<FrameCounter> counter = run.Open(subject, Page::Calls, desktop);
                if (!counter) {
                    state.SkipWithError((std::string(subject.Name()) + " did not settle on the calls page").c_str());
                    subject.Stop();
                    return;
                }
                if (!ListsWholeHistory(state, subject))
                    return;
                int originX = 0, originY = 0;
                run.Origin(desktop, originX, originY);
                Pointer pointer(run.display);
                WaitForMinuteRoom(kMoving);
                const std::size_t framesBefore = counter->Count();
                const benchusage::Usage before = benchusage::Read(subject.Pid());
                const auto start = Clock::now();
                auto next = start;
                // Back and forth across the list's rows, a few pixels a move.
                for (int step = 0; Clock::now() - start < kMoving; ++step) {
                    const int phase = step % 200;
                    const int offset = phase < 100 ? phase : 200 - phase;
                    pointer.Jump(originX + 60 + 3 * offset, originY + kTop + 100 + 2 * offset);
                    next += std::chrono::microseconds(16667);
                    std::this_thread::sleep_until(next);
                }
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                const benchusage::Usage delta = benchusage::Since(before, benchusage::Read(subject.Pid()));
                cpu[which].push_back(delta.CpuMs() / seconds);
                wakeUps[which].push_back(double(delta.WakeUps()) / seconds);
                frames[which].push_back(double(counter->Count() - framesBefore));
                std::printf("pointer over the calls list, %s, round %d: %.2f ms CPU a second, %.1f wake-ups a "
                            "second, %zu frames; threads that woke: %s\n",
                            subject.Name(), round + 1, cpu[which].back(), wakeUps[which].back(),
                            counter->Count() - framesBefore, benchusage::Wakers(delta).c_str());
                subject.Stop();
            }
        }
        Report(state, "cpu_ms_per_s", Sorted(cpu[0])[rounds / 2], havePeer ? Sorted(cpu[1])[rounds / 2] : 0.0,
               havePeer);
        Report(state, "wakeups_per_s", Sorted(wakeUps[0])[rounds / 2], havePeer ? Sorted(wakeUps[1])[rounds / 2] : 0.0,
               havePeer);
        // Frames at their worst: moves over a still page draw nothing.
        state.counters["shell_frames"] = Sorted(frames[0]).back();
        state.counters["load"] = benchrounds::LoadAverage();
        state.SetIterationTime(double(kMoving.count()));
    }
}
BENCHMARK(BM_PointerOverAStillPage)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Wake-ups of the UI thread per frame while the screen changes without input;
// negative when nothing was drawn (there is no figure then).
double WakeUpsPerFrame(Subject &subject, FrameCounter &frames, const std::function<void()> &start)
{
    const std::size_t before = frames.Count();
    const benchusage::Usage usage = benchusage::Read(subject.Pid());
    start();
    // Until the frames stop for half a second.
    std::size_t count = frames.Count();
    auto quietSince = Clock::now();
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() - quietSince < std::chrono::milliseconds(500) && Clock::now() < deadline) {
        Wait(std::chrono::milliseconds(20));
        if (frames.Count() != count) {
            count = frames.Count();
            quietSince = Clock::now();
        }
    }
    const benchusage::Usage delta = benchusage::Since(usage, benchusage::Read(subject.Pid()));
    const std::size_t drawn = frames.Count() - before;
    std::printf("%s: %zu frames, UI thread woke %ld times; threads that woke: %s\n", subject.Name(), drawn,
                delta.MainWakeUps(), benchusage::Wakers(delta).c_str());
    return drawn ? double(delta.MainWakeUps()) / double(drawn) : -1.0;
}

void BM_WakeUpsWhileAnimating(benchmark::State &state)
{
    Run &run = TheRun();
    if (!run.Ready()) {
        state.SkipWithError("no X server");
        return;
    }
    ShellSubject shell(run.shell);
    PeerSubject peer(run.shell.DisplayName(), run.peerFolder);
    const bool havePeer = !Qmlscene().empty();
    for (auto _ : state) {
        double fling[2] = {0, 0};
        Subject *subjects[2] = {&shell, &peer};
        for (int which = 0; which < (havePeer ? 2 : 1); ++which) {
            Subject &subject = *subjects[which];
            Window desktop = 0;
            std::unique_ptr<FrameCounter> frames = run.Open(subject, Page::Calls, desktop);
            if (!frames) {
                state.SkipWithError((std::string(subject.Name()) + " did not settle on the calls page").c_str());
                subject.Stop();
                return;
            }
            if (!ListsWholeHistory(state, subject))
                return;
            int originX = 0, originY = 0;
            run.Origin(desktop, originX, originY);
            Pointer pointer(run.display);
            // A flick: fast moves and the finger lifts while moving.
            fling[which] = WakeUpsPerFrame(subject, *frames, [&] {
                int y = originY + kTop + 480;
                pointer.Jump(originX + 240, y);
                pointer.Press();
                for (int step = 0; step < 12; ++step) {
                    y -= 25;
                    pointer.Jump(originX + 240, y);
                    Wait(std::chrono::milliseconds(16));
                }
                pointer.Release();
            });
            if (fling[which] < 0) {
                state.SkipWithError((std::string(subject.Name()) + " drew no frame for a flick").c_str());
                subject.Stop();
                return;
            }
            if (&subject == &shell) {
                // A page transition: home, then the calls page again, by command line.
                const double transition = WakeUpsPerFrame(subject, *frames, [&] {
                    run.shell.RunInstance({"--home"});
                    run.shell.RunInstance({"--switchtopage", "Trelin://calls.page?filter=all"});
                });
                if (transition < 0) {
                    state.SkipWithError("the shell drew no frame for a page transition");
                    subject.Stop();
                    return;
                }
                state.counters["shell_transition_ui_wakeups_per_frame"] = transition;
            }
            subject.Stop();
        }
        Report(state, "fling_ui_wakeups_per_frame", fling[0], fling[1], havePeer);
        state.SetIterationTime(1.0);
    }
}
BENCHMARK(BM_WakeUpsWhileAnimating)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The shell's home page for two minutes of real time: frames against the times
// the shown minute changed.
void BM_HomePageClock(benchmark::State &state)
{
    Run &run = TheRun();
    if (!run.Ready()) {
        state.SkipWithError("no X server");
        return;
    }
    ShellSubject shell(run.shell);
    const auto kRun = Watch(std::chrono::seconds(120));
    for (auto _ : state) {
        Window desktop = 0;
        std::unique_ptr<FrameCounter> frames = run.Open(shell, Page::Home, desktop);
        if (!frames) {
            state.SkipWithError("the shell did not settle on the home page");
            shell.Stop();
            return;
        }
        const std::size_t before = frames->Count();
        const std::size_t pageBefore = frames->PageCount();
        const benchusage::Usage usage = benchusage::Read(shell.Pid());
        auto minute = [] { return std::time(nullptr) / 60; };
        const auto first = minute();
        const auto end = Clock::now() + kRun;
        while (Clock::now() < end)
            Wait(std::chrono::milliseconds(200));
        const benchusage::Usage delta = benchusage::Since(usage, benchusage::Read(shell.Pid()));
        // All frames include the top strip's own clock, drawn by the desktop.
        state.counters["frames"] = double(frames->Count() - before);
        state.counters["page_frames"] = double(frames->PageCount() - pageBefore);
        state.counters["minute_changes"] = double(minute() - first);
        state.counters["ui_wakeups"] = double(delta.MainWakeUps());
        state.counters["wakeups"] = double(delta.WakeUps());
        std::printf("home page for %lld s: threads that woke: %s\n", (long long)kRun.count(),
                    benchusage::Wakers(delta).c_str());
        shell.Stop();
        state.SetIterationTime(double(kRun.count()));
    }
}
BENCHMARK(BM_HomePageClock)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return benchcalls::RunBenchmarks(argc, argv);
}
