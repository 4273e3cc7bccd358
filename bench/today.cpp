// The home screen as programs, on the bundled content set up as tools/run sets it
// up, each start on an X server of its own (xvfb-run -a for the display the helper
// needs to start one):
//
// - Start to the home page: trelin-today-host started, until the shell it starts shows
//   the bundled home page whole in its window (the first picture that is the settled
//   home page; a window that has only appeared, or shows part of the page or the
//   screen through, is not yet, and every picture before is counted); the reference is
//   Trelin started by hand, until the same. Interleaved rounds, medians, the load.
// - Killed to relaunched: the shell killed under the host, until the relaunched shell
//   shows the home page whole; against the same start by hand.
// - Wake-ups of the host (every thread) while it watches a running shell and while it
//   idles with its item waiting for a tap, beside a thread that polls every 200 ms
//   (the item's own fixed polls, which it has only while it waits for the platform).
#include "tests/shell/process/ShellProcess.h"
#include "bench/DesktopWatch.h"
#include "bench/DeviceAsRun.h"
#include "bench/InterleavedRounds.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using shelltest::ShellProcess;

constexpr auto kQuietFor = std::chrono::seconds(4);
constexpr const char *kHomeIn = "Navigate in complete: Trelin://home.page";

// The host started the way the helper starts the shell: the same device, runtime
// folder and display.
pid_t StartHost(const ShellProcess &box)
{
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "DISPLAY" && name.rfind("TRELIN_", 0) != 0)
            environment.push_back(entry);
    }
    environment.push_back("DISPLAY=" + box.DisplayName());
    environment.push_back("TRELIN_DEVICE_ROOT=" + box.Base() + "/device");
    environment.push_back("TRELIN_RUNTIME_DIR=" + box.Base() + "/run");
    environment.push_back("TRELIN_CONTENT_DIR=" TRELIN_CONTENT_SOURCE);
    environment.push_back("SDL_AUDIODRIVER=dummy");
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int out = open((box.Base() + "/host.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(TRELIN_HOST_PROGRAM), nullptr};
    execve(TRELIN_HOST_PROGRAM, argv, envp.data());
    _exit(127);
}

void StopHost(pid_t host)
{
    kill(host, SIGKILL);
    waitpid(host, nullptr, 0);
}

// The newest shell window on the display (of the program class "Trelin"); 0 when
// none.
Window ShellWindow(Display *display)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = count; i-- > 0 && !found;) {
        XWindowAttributes attributes;
        XClassHint hint{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
            attributes.width != 480 || attributes.height != 640 || !XGetClassHint(display, children[i], &hint))
            continue;
        if (hint.res_class && std::strcmp(hint.res_class, "Trelin") == 0)
            found = children[i];
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
    }
    if (children)
        XFree(children);
    return found;
}

std::vector<int> ShellPids(const ShellProcess &box)
{
    std::vector<int> pids;
    std::ifstream file(box.Base() + "/run/process-starts.log");
    for (std::string line; std::getline(file, line);) {
        const int pid = std::atoi(line.c_str());
        if (pid > 0 && line.find("\t\\windows\\trelin.exe\t") != std::string::npos)
            pids.push_back(pid);
    }
    return pids;
}

long WakeUps(pid_t pid)
{
    long total = 0;
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.substr(line.find(':') + 1).c_str());
    }
    return total;
}

double WakeUpsPerSecond(pid_t pid)
{
    const long before = WakeUps(pid);
    std::this_thread::sleep_for(kQuietFor);
    return double(WakeUps(pid) - before) / std::chrono::duration<double>(kQuietFor).count();
}

// One run's X server (its screen painted the screen colour, which no page has) and
// device root, set up as tools/run sets it up.
struct Box {
    ShellProcess shell;
    Display *display = nullptr;
    std::string error;
    bool Ready()
    {
        benchscreen::TolerateVanishingWindows();
        if (!shell.DisplayReady()) {
            error = "no X server: " + shell.Error();
            return false;
        }
        error = benchdevice::PrepareAsRun(shell);
        if (!error.empty())
            return false;
        display = XOpenDisplay(shell.DisplayName().c_str());
        if (!display) {
            error = "no X display";
            return false;
        }
        benchscreen::PaintScreen(display);
        return true;
    }
    ~Box()
    {
        for (const int pid : ShellPids(shell))
            kill(pid, SIGKILL);
        if (display)
            XCloseDisplay(display);
    }
};

std::string ReadText(const std::string &path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::size_t HomeArrivals(const std::string &log)
{
    std::size_t count = 0;
    for (std::size_t at = log.find(kHomeIn); at != std::string::npos; at = log.find(kHomeIn, at + 1))
        ++count;
    return count;
}

// Watches a shell's window from `start` until the bundled home page stands whole in
// it: a new shell window (not `old`, unless the server gave the new one its id after
// `old` had gone), whose shell has logged one more arrival at home than `arrivals`
// in `logFile`.
benchscreen::Arrival WatchHome(Box &box, benchscreen::Clock::time_point start, Window old, const std::string &logFile,
                               std::size_t arrivals, const std::function<bool()> &running)
{
    bool gone = old == 0;
    return benchscreen::WatchArrival(
        box.display, start,
        [&] {
            const Window window = ShellWindow(box.display);
            gone = gone || window != old;
            return gone ? window : Window(0);
        },
        [&] { return HomeArrivals(ReadText(logFile)) > arrivals; }, running);
}

void ReportArrival(const std::string &name, const benchscreen::Arrival &arrival)
{
    std::printf("%s: home page whole after %.0f ms (window after %.0f ms), %d other pictures first\n", name.c_str(),
                arrival.pageMs, arrival.windowMs, arrival.otherPictures);
}

// One start of the home screen: the host started, until the shell it starts shows the
// home page whole. Kills the shell `kills` times after that, each time until the
// relaunched one shows the home page whole. False (with `error`) on failure.
bool HostRun(int kills, benchscreen::Arrival &started, std::vector<benchscreen::Arrival> &relaunched,
             std::string &error)
{
    Box box;
    if (!box.Ready()) {
        error = box.error;
        return false;
    }
    const std::string log = box.shell.Base() + "/host.log";
    const auto start = Clock::now();
    const pid_t host = StartHost(box.shell);
    auto hostRunning = [host] {
        return waitpid(host, nullptr, WNOHANG) == 0;
    };
    started = WatchHome(box, start, 0, log, 0, hostRunning);
    bool ok = started.pageMs >= 0;
    if (!ok)
        error = "the host's shell did not show the home page whole: " + started.failure;
    for (int time = 0; ok && time < kills; ++time) {
        const Window old = ShellWindow(box.display);
        const auto pids = ShellPids(box.shell);
        const std::size_t arrivals = HomeArrivals(ReadText(log));
        if (!old || pids.empty()) {
            error = "no shell to kill";
            ok = false;
            break;
        }
        const auto killed = Clock::now();
        kill(pids.back(), SIGKILL);
        relaunched.push_back(WatchHome(box, killed, old, log, arrivals, hostRunning));
        if (relaunched.back().pageMs < 0) {
            error = "the relaunched shell did not show the home page whole: " + relaunched.back().failure;
            ok = false;
        }
    }
    StopHost(host);
    return ok;
}

// Trelin started by hand on the same device, until it shows the home page whole.
bool ByHandRun(benchscreen::Arrival &started, std::string &error)
{
    Box box;
    if (!box.Ready()) {
        error = box.error;
        return false;
    }
    const auto start = Clock::now();
    if (!box.shell.Start()) {
        error = "Trelin did not start";
        return false;
    }
    started = WatchHome(box, start, 0, box.shell.Base() + "/shell.log", 0, [&] { return box.shell.Running(); });
    if (started.pageMs < 0) {
        error = "Trelin did not show the home page whole: " + started.failure;
        return false;
    }
    return true;
}

// Starts of the host against starts of Trelin by hand, interleaved (the side that
// goes first alternating), and the relaunches after a kill under the host against the
// same starts by hand. Each start has an X server and device root of its own. The
// relaunch throttle measures on a clock that setting the phone's does not move: the
// third quick relaunch is refused, so a host may be killed twice.
void BM_StartToHomePage(benchmark::State &state)
{
    const int rounds = benchrounds::Rounds(5);
    for (auto _ : state) {
        std::vector<double> host, byHand, relaunch, ratios, relaunchRatios;
        int otherPictures[3] = {0, 0, 0};
        const double loadBefore = benchrounds::LoadAverage();
        for (int round = 0; round < rounds; ++round) {
            benchscreen::Arrival hostStart, handStart;
            std::vector<benchscreen::Arrival> relaunched;
            std::string error;
            const bool ok = round % 2 == 0 ? HostRun(2, hostStart, relaunched, error) && ByHandRun(handStart, error)
                                           : ByHandRun(handStart, error) && HostRun(2, hostStart, relaunched, error);
            if (!ok) {
                state.SkipWithError(error.c_str());
                return;
            }
            ReportArrival("host start, round " + std::to_string(round + 1), hostStart);
            ReportArrival("by hand, round " + std::to_string(round + 1), handStart);
            host.push_back(hostStart.pageMs);
            byHand.push_back(handStart.pageMs);
            ratios.push_back(hostStart.pageMs / handStart.pageMs);
            otherPictures[0] = std::max(otherPictures[0], hostStart.otherPictures);
            otherPictures[1] = std::max(otherPictures[1], handStart.otherPictures);
            for (const benchscreen::Arrival &again : relaunched) {
                ReportArrival("relaunch, round " + std::to_string(round + 1), again);
                relaunch.push_back(again.pageMs);
                relaunchRatios.push_back(again.pageMs / handStart.pageMs);
                otherPictures[2] = std::max(otherPictures[2], again.otherPictures);
            }
        }
        state.counters["host_start_ms"] = benchrounds::Median(host);
        state.counters["by_hand_start_ms"] = benchrounds::Median(byHand);
        state.counters["killed_to_relaunched_ms"] = benchrounds::Median(relaunch);
        state.counters["ratio_host_start"] = benchrounds::Median(ratios);
        state.counters["ratio_relaunch"] = benchrounds::Median(relaunchRatios);
        // At their worst: a start shows nothing but the home page.
        state.counters["host_pictures_before_home"] = otherPictures[0];
        state.counters["by_hand_pictures_before_home"] = otherPictures[1];
        state.counters["relaunch_pictures_before_home"] = otherPictures[2];
        const double load = (loadBefore + benchrounds::LoadAverage()) / 2;
        state.counters["load"] = load;
        std::printf("start to the home page whole: host %.0f ms, by hand %.0f ms (ratio %.2f); killed to relaunched "
                    "%.0f ms (ratio %.2f to by hand); medians of %d interleaved rounds, load %.1f\n",
                    benchrounds::Median(host), benchrounds::Median(byHand), benchrounds::Median(ratios),
                    benchrounds::Median(relaunch), benchrounds::Median(relaunchRatios), rounds, load);
        state.SetIterationTime(benchrounds::Median(host) / 1000.0);
    }
}
BENCHMARK(BM_StartToHomePage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HostWakeUps(benchmark::State &state)
{
    for (auto _ : state) {
        Box box;
        if (!box.Ready()) {
            state.SkipWithError(box.error.c_str());
            return;
        }
        const std::string log = box.shell.Base() + "/host.log";
        const pid_t host = StartHost(box.shell);
        auto hostRunning = [host] {
            return waitpid(host, nullptr, WNOHANG) == 0;
        };
        if (WatchHome(box, Clock::now(), 0, log, 0, hostRunning).pageMs < 0) {
            StopHost(host);
            state.SkipWithError("the host's shell did not show the home page whole");
            return;
        }
        // Past the shell's first bursts of start-up.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        state.counters["watching_per_s"] = WakeUpsPerSecond(host);

        // Four quick ends: the throttle refuses the last relaunch, and the item waits.
        Window shell = ShellWindow(box.display);
        for (int kills = 0; kills < 4 && shell; ++kills) {
            const auto pids = ShellPids(box.shell);
            const std::size_t arrivals = HomeArrivals(ReadText(log));
            if (pids.empty())
                break;
            kill(pids.back(), SIGKILL);
            if (kills < 3) {
                WatchHome(box, Clock::now(), shell, log, arrivals, hostRunning);
                shell = ShellWindow(box.display);
            }
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if (ReadText(log).find("shows state 1") == std::string::npos) {
            StopHost(host);
            state.SkipWithError("the item never came to wait for a tap");
            return;
        }
        state.counters["idle_state1_per_s"] = WakeUpsPerSecond(host);

        // The reference: a thread polling every 200 ms.
        std::atomic<bool> stop{false};
        std::atomic<long> polls{0};
        std::thread poller([&] {
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                ++polls;
            }
        });
        std::this_thread::sleep_for(kQuietFor);
        stop = true;
        poller.join();
        state.counters["poll_200ms_reference_per_s"] = double(polls) / std::chrono::duration<double>(kQuietFor).count();
        StopHost(host);
        state.SetIterationTime(1);
    }
}
BENCHMARK(BM_HostWakeUps)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
