// The operator home page's hot paths, each beside its reference:
// - a hotlist of 200 and of 2,000 bookmarks loaded from its file (the cost should
//   grow with the bookmarks, about 10 times), against reading the same file's bytes;
// - the favourites panel placing its five items on the ellipse for one frame, against
//   the same placement in floating point;
// - one ticker entry taken in by the reader, against the library's fetch alone;
// - the ticker in the running shell (BM_TickerProcess): the whole process's context
//   switches, CPU and frames a second while the strip scrolls on the operator home
//   page and while another page is shown (off screen: none).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "operators/pentara/Ellipse.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/process/Module.h"
#include "services/favorites/OperaFavoriteLoader.h"
#include "services/rss/RSSReaderBase.h"
#include "services/rss/RSSReader_API.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/ManualTimers.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include "bench/DesktopWatch.h"
#include "bench/DeviceAsRun.h"
#include "bench/InterleavedRounds.h"
#include "bench/ProcessUsage.h"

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
    reader.Stop();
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

// Waits until the shell's log has not grown for a while and its window has drawn no
// frame meanwhile: what it does now, it goes on doing.
bool Settled(shelltest::ShellProcess &shell, const benchscreen::FrameCounter &frames)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::size_t size = shell.LogSize(), count = frames.Count();
    auto quietSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - quietSince < std::chrono::milliseconds(1500)) {
        if (std::chrono::steady_clock::now() > deadline || !shell.Running())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (shell.LogSize() != size || frames.Count() != count) {
            size = shell.LogSize();
            count = frames.Count();
            quietSince = std::chrono::steady_clock::now();
        }
    }
    return true;
}

struct Watched {
    double switchesPerSecond = 0; // every thread's context switches, woken or taken off
    double cpuMsPerSecond = 0;
    double framesPerSecond = 0;
    std::string wakers;
};

Watched Watch(shelltest::ShellProcess &shell, const benchscreen::FrameCounter &frames, std::chrono::seconds time)
{
    const std::size_t framesBefore = frames.Count();
    const benchusage::Usage before = benchusage::Read(shell.Pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(time);
    const benchusage::Usage delta = benchusage::Since(before, benchusage::Read(shell.Pid()));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Watched watched;
    watched.switchesPerSecond = double(delta.Switches()) / seconds;
    watched.cpuMsPerSecond = delta.CpuMs() / seconds;
    watched.framesPerSecond = double(frames.Count() - framesBefore) / seconds;
    watched.wakers = benchusage::Wakers(delta);
    return watched;
}

// The ticker as a person has it: Trelin on the bundled content set up as tools/run
// sets it up (the operator's ticker library linked in), showing the operator home
// page while the strip scrolls its news; then the home page shown instead, the strip
// off screen. For each, the whole shell process's context switches (every thread,
// woken or taken off the processor), CPU and frames a second. The goal off screen:
// none of either, as on any still page.
void BM_TickerProcess(benchmark::State &state)
{
    const auto watch = std::chrono::seconds(std::getenv("TRELIN_BENCH_BRIEF") ? 2 : 5);
    for (auto _ : state) {
        shelltest::ShellProcess shell;
        const std::string error = shell.DisplayReady() ? benchdevice::PrepareAsRun(shell) : shell.Error();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (!shell.Start({"--switchtopage", "Trelin://operatorhome.page"}) ||
            !shell.WaitForLog("Navigate in complete: Trelin://operatorhome.page") ||
            !shell.WaitForLog("operatorhome: ticker library loaded") || !shell.WaitForLog("operatorhome: ticker ")) {
            state.SkipWithError("the operator home page's ticker did not come up");
            return;
        }
        benchscreen::TolerateVanishingWindows();
        Display *display = XOpenDisplay(shell.DisplayName().c_str());
        Window desktop = 0;
        for (int look = 0; display && !desktop && look < 500 && shell.Running(); ++look) {
            desktop = benchscreen::FindDesktop(display);
            if (!desktop)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!desktop) {
            if (display)
                XCloseDisplay(display);
            state.SkipWithError("no shell window");
            return;
        }
        Watched scrolling, offScreen;
        {
            benchscreen::FrameCounter frames(shell.DisplayName(), desktop);
            // The strip scrolls: past the page's own first frames, one second in.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            scrolling = Watch(shell, frames, watch);
            const std::size_t from = shell.LogSize();
            if (shell.RunInstance({"--home"}) != 0 ||
                !shell.WaitForLog("Navigate in complete: Trelin://home.page", std::chrono::seconds(30), from) ||
                !Settled(shell, frames)) {
                XCloseDisplay(display);
                state.SkipWithError("the shell did not settle on the home page");
                return;
            }
            // The home page's clock draws at a minute change, as it must.
            benchscreen::WaitForMinuteRoom(watch);
            offScreen = Watch(shell, frames, watch);
            state.counters["ticker_stopped_logged"] =
                shell.Log().find("operatorhome: ticker stopped", from) != std::string::npos;
        }
        XCloseDisplay(display);
        if (scrolling.framesPerSecond <= 0) {
            state.SkipWithError("the strip drew no frame on screen: nothing scrolled");
            return;
        }
        state.counters["switches_per_s_scrolling"] = scrolling.switchesPerSecond;
        state.counters["cpu_ms_per_s_scrolling"] = scrolling.cpuMsPerSecond;
        state.counters["frames_per_s_scrolling"] = scrolling.framesPerSecond;
        state.counters["switches_per_s_off_screen"] = offScreen.switchesPerSecond;
        state.counters["cpu_ms_per_s_off_screen"] = offScreen.cpuMsPerSecond;
        state.counters["frames_per_s_off_screen"] = offScreen.framesPerSecond;
        state.counters["load"] = benchrounds::LoadAverage();
        std::printf("ticker on screen: %.1f switches, %.2f ms CPU, %.1f frames a second; threads: %s\n",
                    scrolling.switchesPerSecond, scrolling.cpuMsPerSecond, scrolling.framesPerSecond,
                    scrolling.wakers.c_str());
        std::printf("ticker off screen: %.1f switches, %.2f ms CPU, %.1f frames a second; threads: %s\n",
                    offScreen.switchesPerSecond, offScreen.cpuMsPerSecond, offScreen.framesPerSecond,
                    offScreen.wakers.c_str());
        state.SetIterationTime(double(2 * watch.count()));
    }
}
BENCHMARK(BM_TickerProcess)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
