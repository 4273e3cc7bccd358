// A 200 MB file downloaded over loopback, as a person meets it: the server is a
// process of its own (download-file-server, which hands the file out with
// sendfile), `curl -o` runs as the command, and our side is the shell's file
// downloader (HttpFileDownloader, the object a page script makes) in a process of
// its own started for each download (download-with-trelin). Both write into the
// same folder on disk. Goal: at most 1.2 times curl's time, and at most 1.2 times
// its peak resident size, each process measured whole (wait4's maximum resident
// size), from start to exit. In each round one download of each side, the side
// that goes first alternating; the figures are the medians, with the load beside.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/InterleavedRounds.h"
#include "bench/ServerProcess.h"
#include "tests/support/TempDeviceRoot.h"

extern char **environ;

namespace {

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

struct Run {
    bool ok = false;
    double wall = 0;    // seconds, from the start to the exit
    double cpu = 0;     // seconds of user and system time of the whole process
    long peakKiB = 0;   // its maximum resident size
    std::string output; // its standard output
};

// Starts a program, waits for its end and reads what it used.
Run RunProgram(std::vector<std::string> arguments)
{
    Run run;
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (!started) {
        close(output[0]);
        return run;
    }
    char block[256];
    for (ssize_t n; (n = read(output[0], block, sizeof block)) > 0;)
        run.output.append(block, std::size_t(n));
    close(output[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

bool WholeFile(const std::string &path)
{
    std::error_code error;
    const bool whole = std::filesystem::file_size(path, error) == kFile && !error;
    std::filesystem::remove(path, error);
    return whole;
}

void BM_DownloadAgainstCurl(benchmark::State &state)
{
    // The downloads go to disk, where a person's go; the server's file stays in
    // memory, where sendfile finds it either way, so that the disk holds one
    // 200 MB file at a time.
    testsupport::TempDeviceRoot folder(testsupport::TempDeviceRoot::Use::Folder);
    testsupport::TempDeviceRoot source(testsupport::TempDeviceRoot::Use::Folder,
                                       testsupport::TempDeviceRoot::Storage::Memory);
    const std::string served = source.Path();
    WriteFile(served + "/big.bin");
    std::filesystem::create_directories(folder.Path() + "/Temp");
    const std::string ourTarget = folder.Path() + "/Temp/big.bin";
    const std::string curlTarget = folder.Beside("curl.bin");
    benchserver::ServerProcess server({TRELIN_DOWNLOAD_FILE_SERVER, served}, "port ");
    if (server.Port() == 0) {
        state.SkipWithError("the file server did not start");
        return;
    }
    const std::string url = server.Url("/big.bin");

    std::vector<double> ourPeak, curlPeak, ourInside;
    benchrounds::Figure figure;
    for (auto _ : state) {
        figure = benchrounds::Interleave(
            benchrounds::Rounds(9),
            [&](benchrounds::Sample &sample) {
                const Run run = RunProgram({TRELIN_DOWNLOAD_WITH_TRELIN, folder.Path(), url, "\\Temp\\big.bin"});
                long long inside = 0;
                int status = 0;
                unsigned long long bytes = 0;
                if (!run.ok || std::sscanf(run.output.c_str(), "%d %llu %lld", &status, &bytes, &inside) != 3 ||
                    bytes != kFile || !WholeFile(ourTarget))
                    return false;
                sample.wall = run.wall;
                sample.cpu = run.cpu;
                ourPeak.push_back(double(run.peakKiB));
                ourInside.push_back(double(inside) / 1e9);
                return true;
            },
            [&](benchrounds::Sample &sample) {
                const Run run = RunProgram({"curl", "-s", "-o", curlTarget, url});
                if (!run.ok || !WholeFile(curlTarget))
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
    benchrounds::Report(state, "200 MB download", "ours_s", "curl_s", 1, 1, "s", figure);
    const double ours = benchrounds::Median(ourPeak) / 1024;
    const double theirs = benchrounds::Median(curlPeak) / 1024;
    state.counters["ours_peak_mib"] = ours;
    state.counters["curl_peak_mib"] = theirs;
    state.counters["ratio_peak"] = ours / theirs;
    state.counters["ours_download_s"] = benchrounds::Median(ourInside);
    std::printf("200 MB download: peak resident ours %.1f MiB / curl %.1f MiB = %.2f; ours from the start of the "
                "download to its completion %.3f s (medians of %d rounds)\n",
                ours, theirs, ours / theirs, benchrounds::Median(ourInside), figure.rounds);
}
// The rounds are the repeats: one iteration.
BENCHMARK(BM_DownloadAgainstCurl)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
