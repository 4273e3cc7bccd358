// Registry reads: registry-backed values read the registry on every access, so
// the registry keeps what it read until any process writes (reference: the same
// read from the file each time). Writes: the worst latency of one writer while
// another process writes in a tight loop (reference: the same writer alone).
// Watches: from another process's committed write to the watch's callback here
// (reference: that process waking this one through a pipe).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/RegistryKey.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/registry/Database.h"
#include "platform/registry/NameFold.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryApi.h"

namespace reg = platform::registry;

namespace {

// One device root for the whole run, removed at exit.
struct BenchRoot {
    BenchRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelin-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
        platform::fs::SetDeviceRoot(path);
        reg::SetDWORD(reg::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", u"Volume", 42);
        reg::SetString(reg::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", u"Ringtone", u"\\Windows\\ring.wav");
    }
    ~BenchRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

BenchRoot &Root()
{
    static BenchRoot root;
    return root;
}

void BM_FoldName(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(reg::FoldName(u"CurrentRingtonePath"));
}
BENCHMARK(BM_FoldName);

void BM_TypedGetDWORD(benchmark::State &state)
{
    Root();
    std::uint32_t value = 0;
    for (auto _ : state) {
        reg::GetDWORD(reg::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", u"Volume", value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_TypedGetDWORD);

void BM_RegistryKeyGetDWORD(benchmark::State &state)
{
    Root();
    RegistryKey key(reg::HKEY_CURRENT_USER, Bstrlib::BString(u"Software\\Qxv\\Trelin"));
    const Bstrlib::BString name(u"Volume");
    std::uint32_t value = 0;
    for (auto _ : state) {
        key.GetDWORD(name, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_RegistryKeyGetDWORD);

void BM_RegistryKeyGetString(benchmark::State &state)
{
    Root();
    RegistryKey key(reg::HKEY_CURRENT_USER, Bstrlib::BString(u"Software\\Qxv\\Trelin"));
    const Bstrlib::BString name(u"Ringtone");
    Bstrlib::BString value;
    for (auto _ : state) {
        key.GetString(name, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_RegistryKeyGetString);

void BM_RegistryKeySetDWORD(benchmark::State &state)
{
    Root();
    RegistryKey key(reg::HKEY_CURRENT_USER, Bstrlib::BString(u"Software\\Qxv\\Trelin"));
    const Bstrlib::BString name(u"Counter");
    std::uint32_t i = 0;
    for (auto _ : state)
        key.SetDWORD(name, ++i);
}
BENCHMARK(BM_RegistryKeySetDWORD)->Iterations(200);

// What every read cost before values were kept: a statement on the file.
void BM_ReadFromFile(benchmark::State &state)
{
    Root();
    const std::unique_ptr<reg::Database> db = reg::Database::Open(Root().path + "/registry.db", nullptr);
    std::int64_t key = 0;
    if (!db || !db->FindPath(reg::Database::kCurrentUser, {"software", "qxv", "trelin"}, key)) {
        state.SkipWithError("no key");
        return;
    }
    reg::StoredValue value;
    for (auto _ : state) {
        db->ReadValue(key, "volume", value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ReadFromFile);

// A read right after a write: what is kept is gone, the next read goes to the file.
void BM_ReadAfterWrite(benchmark::State &state)
{
    Root();
    RegistryKey key(reg::HKEY_CURRENT_USER, Bstrlib::BString(u"Software\\Qxv\\Trelin"));
    const Bstrlib::BString volume(u"Volume"), counter(u"ReadAfterWrite");
    std::uint32_t value = 0, i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        key.SetDWORD(counter, ++i);
        state.ResumeTiming();
        key.GetDWORD(volume, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ReadAfterWrite)->Iterations(200);

// Writes SetDWORD as fast as it can until killed, in a process of its own.
[[noreturn]] void WriteForever(const std::string &root)
{
    reg::Registry registry(root);
    for (std::uint32_t i = 0;; ++i)
        registry.SetDWORD(reg::HKEY_CURRENT_USER, u"Software\\Contention", u"Other", i);
}

// Each iteration is one write; worst_ms is the longest any of them waited.
void WriteLatency(benchmark::State &state, bool contended)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "trelin-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string root = pattern;
    pid_t other = -1;
    {
        reg::Registry registry(root);
        registry.SetDWORD(reg::HKEY_CURRENT_USER, u"Software\\Contention", u"Mine", 0);
        registry.SetDWORD(reg::HKEY_CURRENT_USER, u"Software\\Contention", u"Other", 0);
    }
    if (contended) {
        other = fork();
        if (other == 0)
            WriteForever(root);
    }
    {
        reg::Registry registry(root);
        double worst = 0, failures = 0;
        std::uint32_t i = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            if (registry.SetDWORD(reg::HKEY_CURRENT_USER, u"Software\\Contention", u"Mine", ++i) != reg::ERROR_SUCCESS)
                ++failures;
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            worst = std::max(worst, took.count());
        }
        state.counters["worst_ms"] = worst;
        state.counters["failed"] = failures;
    }
    if (other > 0) {
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void BM_WriteAlone(benchmark::State &state)
{
    WriteLatency(state, false);
}
BENCHMARK(BM_WriteAlone)->Iterations(2000)->UseRealTime();

void BM_WriteAgainstAnotherWriter(benchmark::State &state)
{
    WriteLatency(state, true);
}
BENCHMARK(BM_WriteAgainstAnotherWriter)->Iterations(2000)->UseRealTime();

std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// In a forked child: for each byte read from in, makes one change (or none)
// and answers with the time at which it was made.
[[noreturn]] void ChangeOnRequest(const std::string &root, int in, int out, bool write)
{
    std::unique_ptr<reg::Registry> registry;
    if (write)
        registry = std::make_unique<reg::Registry>(root);
    char byte = 0;
    for (std::uint32_t i = 1; read(in, &byte, 1) == 1; ++i) {
        if (registry)
            registry->SetDWORD(reg::HKEY_CURRENT_USER, u"Software\\Latency", u"Value", i);
        const std::int64_t done = Now();
        if (::write(out, &done, sizeof done) != sizeof done)
            break;
    }
    _exit(0);
}

// Each iteration: the time from the other process's change to this process
// noticing it, through a registry watch or (watch false) a pipe.
void ChangeLatency(benchmark::State &state, bool watch)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "trelin-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string root = pattern;
    int request[2], answer[2];
    if (pipe(request) != 0 || pipe(answer) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    // Forked before this process opens the file.
    const pid_t other = fork();
    if (other == 0) {
        close(request[1]);
        close(answer[0]);
        ChangeOnRequest(root, request[0], answer[1], watch);
    }
    close(request[0]);
    close(answer[1]);

    std::mutex m;
    std::condition_variable seen;
    std::uint32_t calls = 0;
    std::int64_t seenAt = 0;
    std::unique_ptr<reg::Registry> registry;
    reg::Notification notification = 0;
    if (watch) {
        registry = std::make_unique<reg::Registry>(root);
        registry->NotifyCallback(reg::HKEY_CURRENT_USER, u"Software\\Latency", u"Value",
                                 [&](reg::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
                                     const std::int64_t at = Now();
                                     std::lock_guard lock(m);
                                     ++calls;
                                     seenAt = at;
                                     seen.notify_all();
                                 },
                                 0, notification);
    }
    double worst = 0;
    std::uint32_t expected = 0;
    for (auto _ : state) {
        std::int64_t changedAt = 0;
        if (write(request[1], "c", 1) != 1 || read(answer[0], &changedAt, sizeof changedAt) != sizeof changedAt) {
            state.SkipWithError("the other process stopped");
            break;
        }
        std::int64_t noticedAt = Now();
        if (watch) {
            std::unique_lock lock(m);
            if (!seen.wait_for(lock, std::chrono::seconds(5), [&] { return calls > expected; })) {
                state.SkipWithError("no callback");
                break;
            }
            expected = calls;
            noticedAt = seenAt;
        }
        const double seconds = double(noticedAt - changedAt) / 1e9;
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds * 1000);
    }
    state.counters["worst_ms"] = worst;
    if (registry)
        registry->CloseNotification(notification);
    registry.reset();
    close(request[1]);
    close(answer[0]);
    waitpid(other, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void BM_ChangeToCallbackFromAnotherProcess(benchmark::State &state)
{
    ChangeLatency(state, true);
}
BENCHMARK(BM_ChangeToCallbackFromAnotherProcess)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PipeWakeFromAnotherProcess(benchmark::State &state)
{
    ChangeLatency(state, false);
}
BENCHMARK(BM_PipeWakeFromAnotherProcess)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
