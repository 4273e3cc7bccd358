// The home screen as programs, on the bundled content, each run on an X server of its
// own (xvfb-run -a for the display the helper needs to start one):
//
// - Start to the shell's first frame: trelin-today-host started, until Trelin's window
//   shows its page; the reference is Trelin started by hand, until the same.
// - Killed to relaunched: the shell killed under the host, until a new shell window is
//   up; the reference is Trelin started by hand, until its window is up.
// - Wake-ups of the host (every thread) while it watches a running shell and while it
//   idles with its item waiting for a tap, beside a thread that polls every 200 ms
//   (the item's own fixed polls, which it has only while it waits for the platform).
#include "tests/shell/process/ShellProcess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using shelltest::ShellProcess;

constexpr auto kQuietFor = std::chrono::seconds(4);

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

// The newest shell window on the display (of the program class "Trelin"): its id, 0
// when none; framed when its page area already shows something.
Window ShellWindow(Display *display, bool &framed)
{
    framed = false;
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
        if (hint.res_class && std::strcmp(hint.res_class, "Trelin") == 0) {
            found = children[i];
            if (XImage *image = XGetImage(display, found, 0, 52, 480, 536, AllPlanes, ZPixmap)) {
                for (int y = 8; y < 536 && !framed; y += 32)
                    for (int x = 8; x < 480 && !framed; x += 32)
                        framed = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
                XDestroyImage(image);
            }
        }
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
    }
    if (children)
        XFree(children);
    return found;
}

// Waits for a shell window (framed when asked) after `old` has gone (the server may give
// the next one the same id); its id, 0 on time-out.
Window WaitForShellWindow(Display *display, Window old, bool needFrame, Clock::time_point &when)
{
    const auto end = Clock::now() + std::chrono::seconds(60);
    bool gone = old == 0;
    while (Clock::now() < end) {
        bool framed = false;
        const Window window = ShellWindow(display, framed);
        gone = gone || window != old;
        if (gone && window && (framed || !needFrame)) {
            when = Clock::now();
            return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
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

struct Box {
    ShellProcess shell;
    Display *display = nullptr;
    bool Ready()
    {
        // Windows come and go while they are looked at: an error about one that has just
        // gone is no reason to end.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        if (!shell.DisplayReady())
            return false;
        shell.PrepareDevice();
        display = XOpenDisplay(shell.DisplayName().c_str());
        return display != nullptr;
    }
    ~Box()
    {
        for (const int pid : ShellPids(shell))
            kill(pid, SIGKILL);
        if (display)
            XCloseDisplay(display);
    }
};

void BM_StartToShellFrame_Host(benchmark::State &state)
{
    for (auto _ : state) {
        Box box;
        if (!box.Ready()) {
            state.SkipWithError("no X server");
            return;
        }
        const auto start = Clock::now();
        const pid_t host = StartHost(box.shell);
        Clock::time_point framed;
        const bool shown = WaitForShellWindow(box.display, 0, true, framed) != 0;
        StopHost(host);
        if (!shown) {
            state.SkipWithError("the shell never showed its page");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(framed - start).count());
    }
}
BENCHMARK(BM_StartToShellFrame_Host)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_StartToShellFrame_ShellByHand(benchmark::State &state)
{
    for (auto _ : state) {
        Box box;
        if (!box.Ready()) {
            state.SkipWithError("no X server");
            return;
        }
        const auto start = Clock::now();
        box.shell.Start();
        Clock::time_point framed;
        if (!WaitForShellWindow(box.display, 0, true, framed)) {
            state.SkipWithError("the shell never showed its page");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(framed - start).count());
    }
}
BENCHMARK(BM_StartToShellFrame_ShellByHand)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_KilledToRelaunchedWindow_Host(benchmark::State &state)
{
    Box box;
    if (!box.Ready()) {
        state.SkipWithError("no X server");
        return;
    }
    const pid_t host = StartHost(box.shell);
    Clock::time_point when;
    Window shell = WaitForShellWindow(box.display, 0, false, when);
    // The relaunch throttle measures on a clock that setting the phone's does not move:
    // the third quick relaunch is refused, so two kills are all a run may time.
    for (auto _ : state) {
        const auto pids = ShellPids(box.shell);
        if (!shell || pids.empty()) {
            state.SkipWithError("no shell to kill");
            break;
        }
        const auto killed = Clock::now();
        kill(pids.back(), SIGKILL);
        shell = WaitForShellWindow(box.display, shell, false, when);
        if (!shell) {
            state.SkipWithError("the shell did not come back");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(when - killed).count());
    }
    StopHost(host);
}
BENCHMARK(BM_KilledToRelaunchedWindow_Host)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_KilledToRelaunchedWindow_ShellByHand(benchmark::State &state)
{
    for (auto _ : state) {
        Box box;
        if (!box.Ready()) {
            state.SkipWithError("no X server");
            return;
        }
        const auto start = Clock::now();
        box.shell.Start();
        Clock::time_point when;
        if (!WaitForShellWindow(box.display, 0, false, when)) {
            state.SkipWithError("the shell's window never came");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(when - start).count());
    }
}
BENCHMARK(BM_KilledToRelaunchedWindow_ShellByHand)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HostWakeUps(benchmark::State &state)
{
    for (auto _ : state) {
        Box box;
        if (!box.Ready()) {
            state.SkipWithError("no X server");
            return;
        }
        const pid_t host = StartHost(box.shell);
        Clock::time_point when;
        Window shell = WaitForShellWindow(box.display, 0, true, when);
        // Past the shell's first bursts of start-up.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        state.counters["watching_per_s"] = WakeUpsPerSecond(host);

        // Four quick ends: the throttle refuses the last relaunch, and the item waits.
        for (int kills = 0; kills < 4 && shell; ++kills) {
            const auto pids = ShellPids(box.shell);
            kill(pids.back(), SIGKILL);
            if (kills < 3)
                shell = WaitForShellWindow(box.display, shell, false, when);
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::ifstream log(box.shell.Base() + "/host.log");
        std::stringstream text;
        text << log.rdbuf();
        if (text.str().find("shows state 1") == std::string::npos) {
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
