// A 200 MB file downloaded over loopback as a person meets it: a page of the
// running shell asks for it (a key pressed through the X server),
// the file server is a process of its own (download-file-server, which hands the
// file out with sendfile), and `curl -o` runs as the command. Both write into the
// same folder on disk.
//
// - Time: from the page's request (its trace before StartDownload) to the file in
//   place (its trace from OnCompletion, after the file took the target's place),
//   against curl's whole run from its start to its exit. Goal: at most 0.8.
// - Memory: what a download adds to the running shell's resident size, sampled
//   every 10 ms: the highest sample during the download less the resident size at
//   rest just before it. Goal: at most 1 MiB for every download. The shell's first
//   download is measured apart (it loads the HTTP library), with what it leaves
//   once the page is at rest again.
//
// In each round one download of each side, the side that goes first alternating;
// the figures are medians (and the largest addition), with the load beside.
//
// A process's first download is measured too, against curl as before: in each
// round the shell is started anew (untimed) and its first download timed, as a
// person meets a download soon after the phone starts.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/InterleavedRounds.h"
#include "bench/ServerProcess.h"
#include "tests/shell/process/FixtureContent.h"
#include "tests/shell/process/ShellProcess.h"
#include "tests/support/TempDeviceRoot.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kFile = std::size_t(200) << 20;

// Bytes that do not compress or repeat, written a mebibyte at a time.
void WriteFile(const std::string &path)
{
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint64_t> block((std::size_t(1) << 20) / sizeof(std::uint64_t));
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::size_t written = 0; written < kFile; written += block.size() * sizeof(std::uint64_t)) {
        for (std::uint64_t &word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        out.write(reinterpret_cast<const char *>(block.data()), std::streamsize(block.size() * sizeof(std::uint64_t)));
    }
}

// The page: the key "d" starts a download of the address into \Temp\big.bin with
// a downloader of its own, as a page script does, and traces the request and the
// outcome with the download's number. Nothing on the page changes: no frame is
// drawn for it, so that the resident size follows the download alone.
std::u16string PageScript(const std::string &url)
{
    const std::string text = "downloads = 0\n"
                             "Keyboard.onKeyDown:connect(function(pressed)\n"
                             "    if pressed.Char ~= 'd' then return end\n"
                             "    downloads = downloads + 1\n"
                             "    local number = downloads\n"
                             "    downloader = HttpFileDownloader(WebURL('" +
                             url +
                             "'), URL('\\\\Temp\\\\big.bin'))\n"
                             "    downloader.OnCompletion:connect(function(d, status)\n"
                             "        trace('download ' .. number .. ' ended ' .. tostring(status)) end)\n"
                             "    trace('download ' .. number .. ' requested')\n"
                             "    downloader:StartDownload()\n"
                             "end)\n"
                             "trace('home page loaded')\n";
    return std::u16string(text.begin(), text.end());
}

long ResidentKiB(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The resident size's parts from /proc/<pid>/status (KiB): anonymous memory, and
// pages of mapped files (code and data of the libraries).
struct ResidentParts {
    long anonymous = 0;
    long files = 0;
};

// Resident KiB of each mapped file (and of the anonymous mappings, named
// "[anonymous]"), from /proc/<pid>/smaps.
std::map<std::string, long> ResidentByMapping(pid_t pid)
{
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::map<std::string, long> sizes;
    std::string line, current;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
            std::istringstream fields(line);
            std::string range, permissions, offset, device, inode;
            fields >> range >> permissions >> offset >> device >> inode;
            std::getline(fields >> std::ws, current);
            if (current.empty())
                current = "[anonymous]";
        } else if (line.rfind("Rss:", 0) == 0) {
            sizes[current] += std::atol(line.substr(4).c_str());
        }
    }
    return sizes;
}

ResidentParts ReadParts(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    ResidentParts parts;
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == "RssAnon:" && status >> value)
            parts.anonymous = value;
        else if (name == "RssFile:" && status >> value)
            parts.files = value;
    }
    return parts;
}

// User and system time of the whole process (its ended threads included), seconds.
double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            user = std::stoull(field);
        if (index == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// Watches the running shell on a thread of its own: its log for two lines (each
// noted with the time it was first seen, looked for every millisecond) and its
// resident size every 10 ms.
class ShellWatch {
public:
    ShellWatch(const shelltest::ShellProcess &shell, std::string requested, std::string ended)
        : m_shell(shell), m_requested(std::move(requested)), m_ended(std::move(ended)),
          m_log(shell.Base() + "/shell.log", std::ios::binary | std::ios::ate), m_thread([this] { Run(); })
    {}
    ~ShellWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    ShellWatch(const ShellWatch &) = delete;
    ShellWatch &operator=(const ShellWatch &) = delete;

    // Waits for the end (or the time-out); false then.
    bool WaitForEnd(std::chrono::seconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        while (!m_endSeen && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_endSeen;
    }
    // Once the end was seen.
    double Seconds() const { return std::chrono::duration<double>(m_endAt - m_requestAt).count(); }
    long PeakKiB() const { return m_peakKiB; }
    // The parts of the resident size at its highest sample.
    ResidentParts PeakParts() const
    {
        std::lock_guard lock(m_mutex);
        return m_peakParts;
    }
    std::string Outcome() const
    {
        std::lock_guard lock(m_mutex);
        return m_outcome;
    }

private:
    // What the shell logged since the last look (from the end of the log as it was
    // at the start).
    void ReadNew()
    {
        char block[4096];
        for (;;) {
            m_log.read(block, sizeof block);
            const std::streamsize got = m_log.gcount();
            if (got <= 0)
                break;
            m_text.append(block, std::size_t(got));
        }
        m_log.clear();
    }

    void Sample()
    {
        const long resident = ResidentKiB(m_shell.Pid());
        if (resident <= m_peakKiB)
            return;
        const ResidentParts parts = ReadParts(m_shell.Pid());
        std::lock_guard lock(m_mutex);
        m_peakKiB = resident;
        m_peakParts = parts;
    }

    void Run()
    {
        int tick = 0;
        while (!m_stop && !m_endSeen) {
            if (tick++ % 10 == 0 && m_requestSeen)
                Sample();
            ReadNew();
            const std::string &log = m_text;
            const auto now = Clock::now();
            if (!m_requestSeen && log.find(m_requested) != std::string::npos) {
                m_requestAt = now;
                m_requestSeen = true;
            }
            const std::size_t end = log.find(m_ended);
            if (m_requestSeen && end != std::string::npos && log.find('\n', end) != std::string::npos) {
                Sample();
                {
                    std::lock_guard lock(m_mutex);
                    m_outcome = log.substr(end + m_ended.size(), log.find('\n', end) - end - m_ended.size());
                }
                m_endAt = now;
                m_endSeen = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    const shelltest::ShellProcess &m_shell;
    const std::string m_requested;
    const std::string m_ended;
    std::ifstream m_log;
    std::string m_text;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_requestSeen{false};
    std::atomic<bool> m_endSeen{false};
    // Written before their flags are set.
    Clock::time_point m_requestAt, m_endAt;
    std::atomic<long> m_peakKiB{0};
    mutable std::mutex m_mutex;
    std::string m_outcome;
    ResidentParts m_peakParts;
    std::thread m_thread;
};

// The shell's resident size once it has stayed within a page (4 KiB) for 300 ms.
long RestingKiB(pid_t pid)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    long last = ResidentKiB(pid);
    auto since = Clock::now();
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const long now = ResidentKiB(pid);
        if (std::abs(now - last) > 4) {
            last = now;
            since = Clock::now();
        } else if (Clock::now() - since >= std::chrono::milliseconds(300)) {
            break;
        }
    }
    return last;
}

struct PageDownload {
    bool ok = false;
    double seconds = 0;
    double cpu = 0;
    long restingKiB = 0; // before
    long peakKiB = 0;    // during
    ResidentParts resting, peak;
};

// One download of the page, from a shell at rest.
PageDownload Download(shelltest::ShellProcess &shell, int number, const std::string &target)
{
    PageDownload result;
    result.restingKiB = RestingKiB(shell.Pid());
    result.resting = ReadParts(shell.Pid());
    const std::string prefix = "download " + std::to_string(number) + " ";
    const double cpuBefore = ProcessCpuSeconds(shell.Pid());
    ShellWatch watch(shell, prefix + "requested", prefix + "ended ");
    if (shell.RunScreen({"key", "d"}) != 0 || !watch.WaitForEnd(std::chrono::seconds(120)))
        return result;
    result.cpu = ProcessCpuSeconds(shell.Pid()) - cpuBefore;
    result.seconds = watch.Seconds();
    result.peakKiB = watch.PeakKiB();
    result.peak = watch.PeakParts();
    std::error_code error;
    result.ok = watch.Outcome() == "0" && std::filesystem::file_size(target, error) == kFile && !error;
    std::filesystem::remove(target, error);
    return result;
}

struct CurlRun {
    bool ok = false;
    double wall = 0;
    double cpu = 0;
    long peakKiB = 0;
};

// curl as the command, from its start to its exit.
CurlRun RunCurl(const std::string &url, const std::string &target)
{
    CurlRun run;
    std::vector<std::string> arguments{"curl", "-s", "-o", target, url};
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wall = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakKiB = usage.ru_maxrss;
    std::error_code error;
    run.ok =
        WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::file_size(target, error) == kFile && !error;
    std::filesystem::remove(target, error);
    return run;
}

// The file server with its 200 MB file and a shell whose page downloads it, ready to
// start. The server's file stays in memory, where sendfile finds it either way, so
// that the disk holds one 200 MB file at a time.
struct DownloadRig {
    testsupport::TempDeviceRoot source{testsupport::TempDeviceRoot::Use::Folder,
                                       testsupport::TempDeviceRoot::Storage::Memory};
    std::unique_ptr<benchserver::ServerProcess> server;
    shelltest::ShellProcess shell;
    std::string ourTarget, curlTarget;

    bool Ready(benchmark::State &state)
    {
        WriteFile(source.Path() + "/big.bin");
        server = std::make_unique<benchserver::ServerProcess>(
            std::vector<std::string>{TRELIN_DOWNLOAD_FILE_SERVER, source.Path()}, "port ");
        if (server->Port() == 0) {
            state.SkipWithError("the file server did not start");
            return false;
        }
        if (!shell.DisplayReady()) {
            state.SkipWithError(("no X server: " + shell.Error()).c_str());
            return false;
        }
        shell.PrepareDevice();
        shelltest::WriteFixtureContent(shell.DevicePath(""), "Start.tvx", PageScript(server->Url("/big.bin")));
        const std::string folder = shell.DevicePath("Temp");
        std::filesystem::create_directories(folder);
        ourTarget = folder + "/big.bin";
        curlTarget = folder + "/curl.bin";
        return true;
    }
};

void BM_PageDownloadAgainstCurl(benchmark::State &state)
{
    DownloadRig rig;
    if (!rig.Ready(state))
        return;
    shelltest::ShellProcess &shell = rig.shell;
    const std::string &ourTarget = rig.ourTarget;
    const std::string &curlTarget = rig.curlTarget;
    if (!shell.Start() || !shell.WaitForLog("Navigate in complete: Trelin://Home.page", std::chrono::seconds(60))) {
        state.SkipWithError("the shell did not come to its home page");
        return;
    }

    // The shell's first download, apart: what it adds, and what stays at rest after.
    int number = 1;
    RestingKiB(shell.Pid());
    const ResidentParts beforeFirst = ReadParts(shell.Pid());
    const std::map<std::string, long> mappingsBefore = ResidentByMapping(shell.Pid());
    const PageDownload first = Download(shell, number++, ourTarget);
    if (!first.ok) {
        state.SkipWithError("the page's first download did not bring the whole file");
        return;
    }
    const long afterFirst = RestingKiB(shell.Pid());
    const ResidentParts afterFirstParts = ReadParts(shell.Pid());
    std::vector<std::pair<long, std::string>> firstKept;
    for (const auto &[name, kib] : ResidentByMapping(shell.Pid())) {
        const auto before = mappingsBefore.find(name);
        const long added = kib - (before == mappingsBefore.end() ? 0 : before->second);
        if (added >= 64)
            firstKept.emplace_back(added, name);
    }
    std::sort(firstKept.rbegin(), firstKept.rend());

    std::vector<double> added, addedAnonymous, addedFiles, curlPeak;
    benchrounds::Figure figure;
    for (auto _ : state) {
        figure = benchrounds::Interleave(
            benchrounds::Rounds(9),
            [&](benchrounds::Sample &sample) {
                const PageDownload run = Download(shell, number++, ourTarget);
                if (!run.ok)
                    return false;
                sample.wall = run.seconds;
                sample.cpu = run.cpu;
                added.push_back(double(run.peakKiB - run.restingKiB));
                addedAnonymous.push_back(double(run.peak.anonymous - run.resting.anonymous));
                addedFiles.push_back(double(run.peak.files - run.resting.files));
                return true;
            },
            [&](benchrounds::Sample &sample) {
                const CurlRun run = RunCurl(rig.server->Url("/big.bin"), curlTarget);
                if (!run.ok)
                    return false;
                sample.wall = run.wall;
                sample.cpu = run.cpu;
                curlPeak.push_back(double(run.peakKiB));
                return true;
            });
        if (figure.rounds == 0) {
            state.SkipWithError("a download did not bring the whole file");
            return;
        }
        state.SetIterationTime(figure.top);
    }
    benchrounds::Report(state, "200 MB download, the running shell's page against curl -o", "page_s", "curl_s", 1, 1,
                        "s", figure);
    const double addedMedian = benchrounds::Median(added) / 1024;
    const double addedMost = *std::max_element(added.begin(), added.end()) / 1024;
    state.counters["added_mib"] = addedMedian;
    state.counters["added_most_mib"] = addedMost;
    state.counters["first_added_mib"] = double(first.peakKiB - first.restingKiB) / 1024;
    state.counters["first_kept_mib"] = double(afterFirst - first.restingKiB) / 1024;
    std::printf("200 MB download in the running shell: resident size added %.2f MiB (median), %.2f MiB (largest) "
                "over %d downloads (goal: at most 1 MiB); the first download added %.2f MiB and left %.2f MiB at "
                "rest (%.3f s); curl's whole peak %.1f MiB; resident at rest %.1f MiB; load %.1f\n",
                addedMedian, addedMost, figure.rounds, double(first.peakKiB - first.restingKiB) / 1024,
                double(afterFirst - first.restingKiB) / 1024, first.seconds, benchrounds::Median(curlPeak) / 1024,
                double(afterFirst) / 1024, benchrounds::LoadAverage());
    std::printf("a download's addition at its peak (medians): anonymous %+.2f MiB, mapped files %+.2f MiB\n",
                benchrounds::Median(addedAnonymous) / 1024, benchrounds::Median(addedFiles) / 1024);
    std::printf("what the first download left: anonymous %+.2f MiB, mapped files %+.2f MiB; by mapping (64 KiB and "
                "more):",
                double(afterFirstParts.anonymous - beforeFirst.anonymous) / 1024,
                double(afterFirstParts.files - beforeFirst.files) / 1024);
    for (const auto &[kib, name] : firstKept)
        std::printf(" %s %+ld KiB;", name.substr(name.rfind('/') + 1).c_str(), kib);
    std::printf("\n");
    const bool met = figure.ratio <= 0.8 && addedMost <= 1;
    state.counters["goal_met"] = met ? 1 : 0;
    std::printf("goal (at most 0.8 of curl's time, at most 1 MiB added by every download): %s\n",
                met ? "met" : "NOT met");
}
// The rounds are the repeats: one iteration.
BENCHMARK(BM_PageDownloadAgainstCurl)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FirstDownloadAgainstCurl(benchmark::State &state)
{
    DownloadRig rig;
    if (!rig.Ready(state))
        return;
    shelltest::ShellProcess &shell = rig.shell;
    const std::string &ourTarget = rig.ourTarget;
    const std::string &curlTarget = rig.curlTarget;

    std::vector<double> starts;
    benchrounds::Figure figure;
    for (auto _ : state) {
        figure = benchrounds::Interleave(
            benchrounds::Rounds(9),
            [&](benchrounds::Sample &sample) {
                // Each start's home page comes once more in the log: counted from its end.
                const std::size_t from = shell.LogSize();
                if (!shell.Start() ||
                    !shell.WaitForLog("Navigate in complete: Trelin://Home.page", std::chrono::seconds(60), from))
                    return false;
                const PageDownload run = Download(shell, 1, ourTarget);
                shell.Kill(SIGKILL);
                if (shell.Wait(std::chrono::seconds(30)) == -1 || !run.ok)
                    return false;
                sample.wall = run.seconds;
                sample.cpu = run.cpu;
                return true;
            },
            [&](benchrounds::Sample &sample) {
                const CurlRun run = RunCurl(rig.server->Url("/big.bin"), curlTarget);
                if (!run.ok)
                    return false;
                sample.wall = run.wall;
                sample.cpu = run.cpu;
                return true;
            });
        if (figure.rounds == 0) {
            state.SkipWithError("a download did not bring the whole file");
            return;
        }
        state.SetIterationTime(figure.top);
    }
    benchrounds::Report(state, "200 MB download, a newly started shell's first against curl -o", "page_s", "curl_s", 1,
                        1, "s", figure);
}
BENCHMARK(BM_FirstDownloadAgainstCurl)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
