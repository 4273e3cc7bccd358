// Registry reads: registry-backed values read the registry on every access, so
// the registry keeps what it read until any process writes (reference: the same
// read from the file each time). Writes: the worst latency of one writer while
// another process writes in a tight loop (reference: the same writer alone).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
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

} // namespace
