// Registry reads: registry-backed values read the registry on every access.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/RegistryKey.h"
#include "platform/fs/DeviceRoot.h"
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

} // namespace
