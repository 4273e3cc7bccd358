// The operator home page's hot paths, each beside its reference:
// - a hotlist of 200 and of 2,000 bookmarks loaded from its file (the cost should
//   grow with the bookmarks, about 10 times), against reading the same file's bytes;
// - the favourites panel placing its five items on the ellipse for one frame, against
//   the same placement in floating point;
// - one ticker entry taken in by the reader, against the library's fetch alone, with
//   the strip's timer wake-ups per second while it scrolls and while it is stopped
//   (off screen: none).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "operators/pentara/Ellipse.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/process/Module.h"
#include "services/favorites/OperaFavoriteLoader.h"
#include "services/rss/RSSReaderBase.h"
#include "services/rss/RSSReader_API.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/ManualTimers.h"

namespace {

using lodrin::fixed;

std::string RootPath()
{
    return platform::fs::DeviceRoot();
}

std::u16string HotlistFile(int bookmarks)
{
    const std::string name = "hotlist-" + std::to_string(bookmarks) + ".adr";
    const std::filesystem::path path = std::filesystem::path(RootPath()) / name;
    if (!std::filesystem::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        out << "\xEF\xBB\xBFOpera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n";
        for (int i = 0; i < bookmarks; ++i) {
            if (i % 50 == 0)
                out << "#FOLDER\n\tID=" << 100000 + i << "\n\tNAME=Folder " << i / 50 << "\n\n";
            out << "#URL\n\tID=" << i << "\n\tNAME=Bookmark number " << i << "\n\tURL=https://site" << i
                << ".example/path/to/page\n\tCREATED=1200000000\n\tVISITED=1200000001\n\n";
            if (i % 50 == 49)
                out << "-\n\n";
        }
    }
    return u"\\" + std::u16string(name.begin(), name.end());
}

// g++ 12 takes the release of a collection (reference count in its second base)
// for a delete at an offset into the allocation.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
void BM_HotlistLoad(benchmark::State &state)
{
    const int bookmarks = static_cast<int>(state.range(0));
    Trelin::Services::WebFavorites::OperaFavoriteLoader loader(HotlistFile(bookmarks));
    for (auto _ : state) {
        auto result = loader.Load();
        if (!result || result->GetCount() != bookmarks)
            state.SkipWithError("the hotlist did not load whole");
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * bookmarks);
}
#pragma GCC diagnostic pop
BENCHMARK(BM_HotlistLoad)->Arg(200)->Arg(2000);

// Reference: the file's bytes alone.
void BM_HotlistFileBytes(benchmark::State &state)
{
    const int bookmarks = static_cast<int>(state.range(0));
    const std::u16string file = HotlistFile(bookmarks);
    for (auto _ : state) {
        platform::fs::File in;
        in.Open(file, platform::fs::File::Mode::Read);
        std::string bytes(static_cast<std::size_t>(in.Size()), '\0');
        benchmark::DoNotOptimize(in.Read(bytes.data(), in.Size()));
    }
    state.SetItemsProcessed(state.iterations() * bookmarks);
}
BENCHMARK(BM_HotlistFileBytes)->Arg(200)->Arg(2000);

// One frame of the carousel: five items 72 degrees apart, turned a little each frame.
void BM_PanelPlacementFrame(benchmark::State &state)
{
    Trelin::Operator::Krel::Pentara::Ellipse ellipse(fixed::FromInt(180), fixed::FromInt(60));
    ellipse.SetCenter(fixed::FromInt(240), fixed::FromInt(270));
    int turn = 0;
    for (auto _ : state) {
        std::array<fixed, 10> placed;
        for (int item = 0; item < 5; ++item) {
            const fixed angle = fixed::FromInt((turn + item * 72) % 360);
            placed[2 * item] = ellipse.GetPosX(angle);
            placed[2 * item + 1] = ellipse.GetPosY(angle);
        }
        benchmark::DoNotOptimize(placed);
        turn = (turn + 3) % 360;
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_PanelPlacementFrame);

// Reference: the same placement in floating point.
void BM_PanelPlacementFrameFloat(benchmark::State &state)
{
    int turn = 0;
    for (auto _ : state) {
        std::array<float, 10> placed;
        for (int item = 0; item < 5; ++item) {
            const float r = static_cast<float>(((turn + item * 72) % 360) * 0.017444444444444446 - 3.14);
            placed[2 * item] = 240.0f + 180.0f * std::cos(r);
            placed[2 * item + 1] = 270.0f + 60.0f * std::sin(r);
        }
        benchmark::DoNotOptimize(placed);
        turn = (turn + 3) % 360;
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_PanelPlacementFrameFloat);

void InstallTicker()
{
    const std::filesystem::path windows = std::filesystem::path(RootPath()) / "Windows";
    std::filesystem::create_directories(windows);
    std::filesystem::copy_file(TRELIN_VARNOD_TICKER, windows / "libvarnodcddll.so",
                               std::filesystem::copy_options::overwrite_existing);
}

// One tick of the strip's reader: fetch, decode, time the next entry, fire.
void BM_TickerEntry(benchmark::State &state)
{
    InstallTicker();
    setenv("TRELIN_TICKER_SPEED", "40", 1);
    TestUiDispatcher ui;
    testsupport::ManualTimers timers;
    Qxv::Services::RSSReader::RSSReaderBase<Qxv::Services::RSSReader::RSSReader_API> reader;
    if (!reader.Init()) {
        state.SkipWithError("the ticker library did not load");
        return;
    }
    reader.Start();
    for (auto _ : state)
        testsupport::ManualTimers::ElapseAll();
    // The strip wakes once per entry: every scroll time plus two seconds.
    const double interval = testsupport::ManualTimers::OnlyInterval();
    state.counters["wakeups_per_s_scrolling"] = interval > 0 ? 1000.0 / interval : 0.0;
    reader.Stop();
    state.counters["wakeups_per_s_off_screen"] = static_cast<double>(testsupport::ManualTimers::Count());
}
BENCHMARK(BM_TickerEntry);

// Reference: the library's fetch into the record alone.
void BM_TickerLibraryFetch(benchmark::State &state)
{
    InstallTicker();
    auto library = platform::process::Module::Load(u"varnodcddll.dll");
    auto fetch = library ? reinterpret_cast<int (*)(unsigned char *)>(library->Symbol("VarnodTickerGetEntry")) : nullptr;
    if (!fetch) {
        state.SkipWithError("the ticker library did not load");
        return;
    }
    std::array<unsigned char, 2052> record{};
    for (auto _ : state) {
        record.fill(0);
        benchmark::DoNotOptimize(fetch(record.data()));
    }
}
BENCHMARK(BM_TickerLibraryFetch);

} // namespace
