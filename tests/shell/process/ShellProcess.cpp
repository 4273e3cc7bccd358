/*
 * Runs the shell and its helper programs as child processes under a temporary folder, and lets a
 * test watch them through log files, exit statuses, screen pixels and /proc. Spawn forks them with
 * a rebuilt environment and appends their output to a file in m_base. Start leaves its child
 * running and keeps the pid in m_shell, while the RunX methods reap theirs before they return.
 * Wait, Running and the destructor share m_shellEnded and m_shellStatus, because an ended child
 * can be reaped only once. The timed waits poll against a steady clock, so a change of the system
 * time does not disturb them.
 */
#include "tests/shell/process/ShellProcess.h"
#include "tests/support/SharedIndexes.h"
#include "tools/screen/DesktopWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

// Spawn walks this list up to the null pointer that ends it.
extern char **environ;

namespace shelltest {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks again at the condition it waits for.
constexpr auto kPoll = std::chrono::milliseconds(20);

// A file that cannot be opened reads as an empty string, so a log that no child has created yet
// simply holds nothing.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The environment variable wins over the path compiled in. It is read in the test process, since
// Spawn drops inherited TRELIN_ variables and hands the result on as TRELIN_CONTENT_DIR.
std::string ContentSource()
{
    if (const char *source = std::getenv("TRELIN_SOURCE_DIR"))
        return std::string(source) + "/content/device";
    return TRELIN_CONTENT_SOURCE;
}

using desktopwindow::KeepGoing;
using desktopwindow::kHeight;
using desktopwindow::kWidth;

// The desktop window's pixels: the window is looked for for up to five seconds (a
// start maps it only once its first page is drawn), then read, and looked for and
// read again for up to two seconds while the server refuses the read.
bool ReadDesktop(Display *display, std::vector<Rgb> &pixels, std::string &error)
{
    Window desktop = desktopwindow::Find(display, DefaultRootWindow(display));
    for (int i = 0; i < 100 && !desktop; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        desktop = desktopwindow::Find(display, DefaultRootWindow(display));
    }
    if (!desktop) {
        error = "no desktop window on the display";
        return false;
    }
    XImage *image = nullptr;
    for (int attempt = 0; attempt < 40 && !image; ++attempt) {
        // The first attempt uses the window just found. Later ones look it up again, because the
        // old id may belong to a window that has gone.
        if (attempt > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            desktop = desktopwindow::Find(display, DefaultRootWindow(display));
        }
        // XGetImage gives null when the server answers with an error. Xlib's default handler would
        // end the process on that error, so Shot puts KeepGoing in its place around this call.
        if (desktop)
            image = XGetImage(display, desktop, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    }
    if (!image) {
        error = "the desktop window could not be read";
        return false;
    }
    pixels.resize(std::size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The shifts fit a visual with eight bits a channel and red on top: 0xFF8000 becomes
            // 255, 128, 0. Rows follow one another, the order in which Picture::At indexes them.
            const unsigned long pixel = XGetPixel(image, x, y);
            pixels[std::size_t(y * kWidth + x)] = {int((pixel & image->red_mask) >> 16),
                                                   int((pixel & image->green_mask) >> 8),
                                                   int(pixel & image->blue_mask)};
        }
    XDestroyImage(image);
    return true;
}

// Reaps the child when it ended; true with its status then.
bool Reap(pid_t pid, int &status, bool block)
{
    int raw = 0;
    // WNOHANG makes waitpid return 0 while the child still runs. That gives false and leaves
    // status as it was.
    const pid_t done = waitpid(pid, &raw, block ? 0 : WNOHANG);
    if (done != pid)
        return false;
    // Follows the convention of command shells: exit code 3 stays 3, and an end by SIGKILL (9)
    // becomes 137.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

} // namespace

// Each channel is compared alone and the limit itself still counts: with a tolerance of 6, 249 is
// near 255 and 248 is not.
bool Near(const Rgb &a, const Rgb &b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A picture is either empty or full size, which lets At index the vector after checking the
// coordinates alone.
Picture::Picture(std::vector<Rgb> pixels)
{
    if (pixels.size() == std::size_t(kWidth * kHeight))
        m_pixels = std::move(pixels);
}

// Points outside the desktop, and all points of an empty picture, give -1 in each channel, a value
// that no drawn pixel has.
Rgb Picture::At(int x, int y) const
{
    if (m_pixels.empty() || x < 0 || y < 0 || x >= 480 || y >= 640)
        return {-1, -1, -1};
    return m_pixels[size_t(y * 480 + x)];
}

// Counts exact colours, so two shades that differ by one are counted apart. On a tie the colour
// that sorts first wins, because the map is ordered and only a larger count replaces the best:
// with two red and two blue pixels, blue (0, 0, 255) is returned. A rectangle without area gives
// -1 in each channel.
Rgb Picture::Dominant(int x, int y, int width, int height) const
{
    std::map<std::tuple<int, int, int>, int> counts;
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i) {
            const Rgb p = At(i, j);
            ++counts[{p.r, p.g, p.b}];
        }
    std::tuple<int, int, int> best{-1, -1, -1};
    int most = 0;
    for (const auto &[colour, count] : counts)
        if (count > most) {
            most = count;
            best = colour;
        }
    return {std::get<0>(best), std::get<1>(best), std::get<2>(best)};
}

ShellProcess::ShellProcess() : m_program(TRELIN_PROGRAM)
{
    // mkdtemp writes the folder's real name over the X's, so the pattern must be a writable array.
    char pattern[] = "/tmp/trelin-process-XXXXXX";
    m_base = mkdtemp(pattern) ? pattern : "";
    std::filesystem::create_directories(m_base + "/run");
    std::filesystem::permissions(m_base + "/run", std::filesystem::perms::owner_all);

    // An X server of our own: nothing of other tests can cover the desktop.
    if (!m_xserver.Ready()) {
        // m_display stays empty here, so a caller has to check DisplayReady before it starts
        // anything.
        m_error = m_xserver.Error();
        return;
    }
    m_display = m_xserver.Name();
}

ShellProcess::~ShellProcess()
{
    // The shell has to be gone before its folder is removed, or it could go on writing there.
    // Running also reaps a shell that ended by itself, and then the wait below is skipped.
    if (Running())
        Kill(SIGKILL);
    if (m_shell > 0 && !m_shellEnded)
        Wait(std::chrono::seconds(10));
    if (!std::getenv("TRELIN_KEEP_TEST_FILES")) {
        // With an error code, remove_all reports a failed deletion instead of throwing it out of
        // the destructor.
        std::error_code ignored;
        testsupport::RemoveSharedIndexes(m_base);
        std::filesystem::remove_all(m_base, ignored);
    }
    // m_xserver is a member and is destroyed after this body, so the connection closes while its
    // server still runs.
    if (m_view)
        XCloseDisplay(m_view);
}

void ShellProcess::PrepareDevice()
{
    // Without an overwrite option the copy throws on a file that already exists, so this is called
    // once, before Start and before a test writes files of its own.
    std::filesystem::copy(ContentSource(), m_base + "/device", std::filesystem::copy_options::recursive);
    // The copy can take over a read-only mode from the source folder. This gives the owner full
    // access to the top folder only.
    std::filesystem::permissions(m_base + "/device", std::filesystem::perms::owner_all);
}

pid_t ShellProcess::Spawn(const std::string &program, const std::vector<std::string> &arguments,
                          const std::string &output, const std::vector<std::string> &changes)
{
    // The inherited variables come first, then the fixed ones, then the caller's changes, so a
    // change can override whatever was set before it.
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // These are dropped so that the settings of the machine do not reach the child. LC_ALL and
        // LC_MESSAGES would otherwise outrank the LANG set below.
        if (name == "DISPLAY" || name.rfind("TRELIN_", 0) == 0 || name == "LC_ALL" || name == "LC_MESSAGES" ||
            name == "LANG" || name == "SDL_AUDIODRIVER")
            continue;
        environment.push_back(entry);
    }
    environment.push_back("DISPLAY=" + m_display);
    environment.push_back("TRELIN_DEVICE_ROOT=" + m_base + "/device");
    environment.push_back("TRELIN_RUNTIME_DIR=" + m_base + "/run");
    environment.push_back("TRELIN_CONTENT_DIR=" + ContentSource());
    environment.push_back("SDL_AUDIODRIVER=dummy");
    environment.push_back("LANG=en_US.UTF-8");
    // A test ends each call it places (`trelin-device call end`) when it has seen
    // what the call shows; the emulated far end's fifteen seconds can pass before
    // that on a slow machine and end the call under the test's feet.
    environment.push_back("TRELIN_CALL_SECONDS=900");
    for (const std::string &change : changes) {
        const std::string name = change.substr(0, change.find('='));
        // The old entry goes first, so that a name never stands twice in the list. For a bare
        // name, find gives npos and substr returns the whole text.
        std::erase_if(environment, [&](const std::string &entry) { return entry.substr(0, entry.find('=')) == name; });
        if (change.find('=') != std::string::npos)
            environment.push_back(change);
    }

    const pid_t pid = fork();
    // The parent returns here, with the child's pid, or with -1 when fork failed.
    if (pid != 0)
        return pid;
    // Appending lets several runs share one file. A second Start continues shell.log, which is why
    // tests take LogSize before it and search from there.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // execve does not search PATH, so the program has to be given by its path.
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only when execve failed. _exit leaves out the exit handlers and the stdio buffers
    // copied from the test process, which would otherwise be written twice.
    _exit(127);
}

// True means only that the fork worked; a program that cannot be executed shows up as status 127
// from Wait. The pid of an earlier shell is overwritten, so that one must have been waited for
// first.
bool ShellProcess::Start(const std::vector<std::string> &arguments)
{
    m_shellEnded = false;
    m_shell = Spawn(m_program, arguments, m_base + "/shell.log");
    return m_shell > 0;
}

int ShellProcess::RunInstance(const std::vector<std::string> &arguments, std::chrono::seconds timeout)
{
    return RunProgram(m_program, arguments, {}, timeout);
}

int ShellProcess::RunProgram(const std::string &program, const std::vector<std::string> &arguments,
                             const std::vector<std::string> &changes, std::chrono::seconds timeout)
{
    const pid_t pid = Spawn(program, arguments, m_base + "/instances.log", changes);
    const auto end = Clock::now() + timeout;
    int status = 0;
    while (!Reap(pid, status, false)) {
        if (Clock::now() > end) {
            kill(pid, SIGKILL);
            // The blocking call collects the killed child so that no zombie stays. The status it
            // stores is not used.
            Reap(pid, status, true);
            return -1;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return status;
}

bool ShellProcess::AwaitPageDrawn(std::chrono::milliseconds timeout)
{
    const std::string log = Log();
    const std::size_t enabled = log.rfind("Enabling input");
    const std::size_t disabled = log.rfind("Disabling input");
    // The later of the two messages decides: enabled at 1000 and disabled at 400 means input is
    // on, disabled at 1500 means it is off. npos is the largest value, so it is ruled out before
    // the comparison.
    if (enabled == std::string::npos || (disabled != std::string::npos && disabled > enabled))
        return true;
    const std::string drawn = "Page drawn: presses made from now on are taken";
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Searching from the last enabling keeps the drawn message of an earlier page from counting.
    // The offset stays valid because the log is only appended to.
    while (Log().find(drawn, enabled) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int ShellProcess::RunScreen(const std::vector<std::string> &arguments)
{
    static const char *const kPresses[] = {"click", "press", "drag", "pull"};
    // The result is not used: after a time-out the press is made all the same, and the test sees
    // what comes of it.
    if (!arguments.empty() && std::find(std::begin(kPresses), std::end(kPresses), arguments[0]) != std::end(kPresses))
        AwaitPageDrawn();
    const pid_t pid = Spawn(TRELIN_SCREEN_PROGRAM, arguments, m_base + "/tools.log");
    int status = 0;
    Reap(pid, status, true);
    if (status != 0)
        std::cerr << "trelin-screen failed with " << status << "; its output so far:\n"
                  << ReadFile(m_base + "/tools.log") << '\n';
    if (status != 0) {
        const std::string log = Log();
        std::cerr << "the shell's log ends:\n" << log.substr(log.size() > 4000 ? log.size() - 4000 : 0) << '\n';
    }
    return status;
}

int ShellProcess::RunDevice(const std::vector<std::string> &arguments)
{
    const pid_t pid = Spawn(TRELIN_DEVICE_PROGRAM, arguments, m_base + "/tools.log");
    int status = 0;
    Reap(pid, status, true);
    return status;
}

// A log that does not exist yet counts as 0 bytes, so the result can be passed as `after` to
// WaitForLog even before the first start.
std::size_t ShellProcess::LogSize() const
{
    std::error_code error;
    const auto size = std::filesystem::file_size(m_base + "/shell.log", error);
    return error ? 0 : std::size_t(size);
}

std::string ShellProcess::Log() const { return ReadFile(m_base + "/shell.log"); }

std::string ShellProcess::InstanceLog() const { return ReadFile(m_base + "/instances.log"); }

std::size_t ShellProcess::CountInLog(const std::string &text) const
{
    const std::string log = Log();
    std::size_t count = 0;
    // Moving on by one character counts overlapping matches too: "aa" is found twice in "aaa".
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

bool ShellProcess::WaitForLog(const std::string &text, std::chrono::seconds timeout, std::size_t after)
{
    const auto end = Clock::now() + timeout;
    for (;;) {
        const std::string log = Log();
        if (log.size() > after && log.find(text, after) != std::string::npos)
            return true;
        // The log is read once more because the shell may have written the text between the read
        // above and its end.
        if (Clock::now() > end || !Running())
            return Log().find(text, after) != std::string::npos;
        std::this_thread::sleep_for(kPoll);
    }
}

Picture ShellProcess::Shot()
{
    // Read here rather than by trelin-screen's PNG: the same pixels, without a process,
    // a compression and a decoding a picture; a wait takes them one after another.
    if (!m_view)
        m_view = XOpenDisplay(m_display.c_str());
    std::vector<Rgb> pixels;
    // This message stands when the connection could not be opened, since ReadDesktop is then not
    // called. The next Shot tries to open it again.
    std::string error = "the display " + m_display + " could not be opened";
    // Xlib keeps one error handler for the whole process, so the earlier one is put back right
    // after the read.
    const XErrorHandler earlier = XSetErrorHandler(KeepGoing);
    const bool read = m_view && ReadDesktop(m_view, pixels, error);
    XSetErrorHandler(earlier);
    if (read)
        return Picture(std::move(pixels));
    const std::string log = Log();
    std::cerr << "no picture of the desktop: " << error << "; the shell's log ends:\n"
              << log.substr(log.size() > 4000 ? log.size() - 4000 : 0) << '\n';
    return {};
}

bool ShellProcess::WaitForPixel(int x, int y, Rgb colour, std::chrono::seconds timeout)
{
    const auto end = Clock::now() + timeout;
    for (;;) {
        if (Near(Shot().At(x, y), colour))
            return true;
        // The time is checked between pictures, so the call can last longer than the timeout by
        // one Shot.
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(kPoll * 5);
    }
}

int ShellProcess::Wait(std::chrono::seconds timeout)
{
    if (m_shellEnded)
        return m_shellStatus;
    const auto end = Clock::now() + timeout;
    while (!Reap(m_shell, m_shellStatus, false)) {
        // A time-out leaves the shell running and unreaped, so Wait can be called again.
        if (Clock::now() > end)
            return -1;
        std::this_thread::sleep_for(kPoll);
    }
    m_shellEnded = true;
    return m_shellStatus;
}

void ShellProcess::Kill(int signal)
{
    // Once the shell is reaped, the system may give its pid to another process, which must not get
    // the signal.
    if (m_shell > 0 && !m_shellEnded)
        kill(m_shell, signal);
}

// Asking also reaps: an ended child keeps its pid until then, and its status is stored here for a
// later Wait.
bool ShellProcess::Running()
{
    if (m_shell <= 0 || m_shellEnded)
        return false;
    if (Reap(m_shell, m_shellStatus, false)) {
        m_shellEnded = true;
        return false;
    }
    return true;
}

bool ShellProcess::Usage(long &cpuTicks, long &wakeUps) const
{
    if (m_shell <= 0)
        return false;
    const std::string stat = ReadFile("/proc/" + std::to_string(m_shell) + "/stat");
    // The program's name stands in parentheses and may itself hold spaces or parentheses, so the
    // last one marks its end. Skipping ") " makes the state the first field read.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    // Fields after the name: state is field 3; utime 14 and stime 15.
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            utime = std::atol(field.c_str());
        if (index == 15) {
            stime = std::atol(field.c_str());
            break;
        }
    }
    cpuTicks = utime + stime;
    wakeUps = 0;
    std::istringstream status(ReadFile("/proc/" + std::to_string(m_shell) + "/status"));
    std::string line;
    // The match is tied to the start of the line, which leaves out "nonvoluntary_ctxt_switches:".
    // The prefix is 24 characters long, and atol skips the blank after it.
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            wakeUps = std::atol(line.substr(24).c_str());
    return true;
}

} // namespace shelltest
