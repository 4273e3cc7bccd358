// A 200 MB file downloaded from a loopback server by the file downloader, against
// `curl -o` fetching the same file from the same server, one after the other in
// each round: wall time, and the peak memory each adds while it downloads (the
// downloader: this process's peak resident size over what it held before, reset
// for the round; curl: its peak resident size over that of curl fetching 64
// bytes). Goal: both at most 1.2 times curl's. The medians of the rounds.
#include <benchmark/benchmark.h>

#include "services/http/HttpFileDownloader.h"
#include "bench/ProcessFixtures.h"
#include "tests/support/LoopbackHttpServer.h"
#include "platform/fs/CePath.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

using namespace Trelin::Services::HTTP;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFile = std::size_t(200) << 20;

// The status line's value of this process, in KiB.
long StatusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return 0;
}

// curl -s -o <path> <url>: seconds and peak resident KiB, or a negative time.
double RunCurl(const std::string &url, const std::string &path, long &peakKiB)
{
    std::vector<std::string> args = {"curl", "-s", "-o", path, url};
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0)
        return -1.0;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    peakKiB = usage.ru_maxrss;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Done {
    int count = 0;
    FileDownloadStatus::Value status = FileDownloadStatus::Failed;
    void Run(HttpFileDownloader *, FileDownloadStatus::Value value, lodrin::LuaObjectRef)
    {
        ++count;
        status = value;
    }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_DownloadAgainstCurl(benchmark::State &state)
{
    BenchRoot();
    BenchUi();
    testsupport::LoopbackHttpServer server;
    static const std::string block = testsupport::LoopbackHttpServer::Pattern(std::size_t(64) << 10);
    server.Set("/file", [](const httplib::Request &, httplib::Response &response) {
        response.set_content_provider(kFile, "application/octet-stream",
                                      [](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                                          const std::size_t at = offset % block.size();
                                          return sink.write(block.data() + at, std::min(length, block.size() - at));
                                      });
    });
    server.Start();
    const std::string url = server.Url("/file");
    const std::u16string target = u"\\Temp\\big.bin";
    std::filesystem::create_directories(std::filesystem::path(platform::fs::HostPath(u"\\Temp")));
    const std::string curlTarget = BenchRoot().Path() + "/curl.bin";

    long curlBase = 0;
    if (RunCurl(server.Url("/raw/64"), curlTarget, curlBase) < 0) {
        state.SkipWithError("curl did not run");
        return;
    }
    std::vector<double> ours, theirs, ourPeak, theirPeak;
    for (auto _ : state) {
        {
            Done done;
            HttpFileDownloader downloader(lodrin::WebURL(Bstrlib::BString(std::u16string(url.begin(), url.end()))),
                                          lodrin::URL(Bstrlib::BString(target)));
            downloader.OnCompletion.Connect(&done, &Done::Run);
            std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
            const long before = StatusKiB("VmRSS");
            const auto start = Clock::now();
            downloader.StartDownload();
            BenchUi().RunUntil([&] { return done.count > 0; }, std::chrono::seconds(300));
            ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            ourPeak.push_back(double(StatusKiB("VmHWM") - before));
            if (done.status != FileDownloadStatus::Success ||
                std::filesystem::file_size(platform::fs::HostPath(target)) != kFile) {
                state.SkipWithError("the downloader did not bring the whole file");
                break;
            }
        }
        long peak = 0;
        const double seconds = RunCurl(url, curlTarget, peak);
        if (seconds < 0 || std::filesystem::file_size(curlTarget) != kFile) {
            state.SkipWithError("curl did not bring the whole file");
            break;
        }
        theirs.push_back(seconds);
        theirPeak.push_back(double(peak - curlBase));
        state.SetIterationTime(ours.back());
    }
    // Two files of 200 MB are not left behind in the device root.
    std::filesystem::remove(platform::fs::HostPath(target));
    std::filesystem::remove(curlTarget);
    state.counters["ours_s"] = Median(ours);
    state.counters["curl_s"] = Median(theirs);
    state.counters["ratio_time"] = Median(ours) / Median(theirs);
    state.counters["ours_peak_kib"] = Median(ourPeak);
    state.counters["curl_peak_kib"] = Median(theirPeak);
    state.counters["ratio_peak"] = Median(ourPeak) / std::max(1.0, Median(theirPeak));
}
// tools/check-benchmarks only checks that it still measures: one round there.
BENCHMARK(BM_DownloadAgainstCurl)
    ->UseManualTime()
    ->Iterations(std::getenv("TRELIN_BENCH_BRIEF") ? 1 : 9)
    ->Unit(benchmark::kMillisecond);

} // namespace

