// The programs page's hot paths, each beside its reference:
// - icons: 100 icons converted by the icon loader's thread from cold against the
//   same number served warm from its cache, and a launch item's icon built against
//   the one it keeps;
// - the start menu of 200 shortcuts read into the manager's list per GetLaunchItems;
// - 50 photos decoded and scaled on task threads, with the UI thread's time per
//   delivery, against decoding one on the UI thread itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/io/AsyncImageLoader.h"
#include "services/io/ImagingFactory.h"
#include "services/launcher/AsyncIconLoader.h"
#include "services/launcher/IconLoader.h"
#include "services/launcher/LaunchManagers.h"
#include "services/launcher/ProgramFolderItem.h"
#include "tests/services/io/PictureFiles.h"
#include "bench/ProcessFixtures.h"
#include "tests/support/IcoWriter.h"
#include "tests/support/ScratchDeviceRoot.h"

#include <boost/intrusive_ptr.hpp>

namespace {

using namespace Qxv::Services::Launcher;
using Bstrlib::BString;

std::u16string Wide(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

// A device with `count` programs, each with a shortcut in the start menu and an
// ICO file of 16, 32 and 48 pixels beside it, and 50 photos of 1024 x 768.
testsupport::ScratchDeviceRoot &Device()
{
    static testsupport::ScratchDeviceRoot *const root = [] {
        auto *made = new testsupport::ScratchDeviceRoot;
        for (int i = 0; i < 200; ++i) {
            const std::string name = "app" + std::to_string(i);
            const std::uint32_t rgb = 0x102030u * std::uint32_t(i + 1) & 0xFFFFFF;
            made->WriteBytes("Windows/" + name + ".ico",
                             testsupport::MakeIco({testsupport::SolidIcoImage(16, rgb, 1), testsupport::SolidIcoImage(32, rgb, 2),
                                                   testsupport::SolidIcoImage(48, rgb, 3)}));
            const std::string target = "\\Windows\\" + name + ".exe";
            made->Write("Windows/Start Menu/Programs/Folder" + std::to_string(i % 8) + "/App " + std::to_string(i) + ".lnk",
                        std::to_string(target.size()) + "#" + target);
        }
        const auto photo = iotest::Picture(FIF_JPEG, 1024, 768);
        for (int i = 0; i < 50; ++i)
            made->WriteBytes("Photos/photo" + std::to_string(i) + ".jpg", photo);
        return made;
    }();
    return *root;
}

BString Shortcut(int i)
{
    return BString(Wide("\\Windows\\Start Menu\\Programs\\Folder" + std::to_string(i % 8) + "\\App " + std::to_string(i) + ".lnk"));
}

struct Counter {
    int delivered = 0;
    void OnComplete(lodrin::SwigScriptObject, bool) { ++delivered; }
};

// Requests the icons of shortcuts [0, count) `rounds` times and waits for them all.
void RequestIcons(IconLoader &loader, int count, int rounds)
{
    boost::intrusive_ptr<AsyncIconLoader> requester(new AsyncIconLoader);
    Counter counter;
    requester->OnComplete.Connect(&counter, &Counter::OnComplete);
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < count; ++i)
            requester->BeginLoadIcon(loader, Shortcut(i));
    BenchUi().RunUntil([&] { return counter.delivered == count * rounds; }, std::chrono::minutes(1));
    requester->OnComplete.Disconnect(&counter, &Counter::OnComplete);
}

void BM_IconLoader100Cold(benchmark::State &state)
{
    Device();
    for (auto _ : state) {
        state.PauseTiming();
        auto loader = std::make_unique<IconLoader>();
        state.ResumeTiming();
        // 100 distinct paths: every one is converted (the cache keeps the last 50).
        RequestIcons(*loader, 100, 1);
        state.PauseTiming();
        loader.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_IconLoader100Cold)->Unit(benchmark::kMillisecond);

void BM_IconLoader100Warm(benchmark::State &state)
{
    Device();
    IconLoader loader;
    RequestIcons(loader, 50, 1);
    for (auto _ : state)
        RequestIcons(loader, 50, 2); // 100 requests, all answered from the cache
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_IconLoader100Warm)->Unit(benchmark::kMillisecond);

void BM_ItemIcon100Cold(benchmark::State &state)
{
    Device();
    std::vector<ProgramFolderItem> items;
    for (int i = 0; i < 100; ++i)
        items.emplace_back(BString(u"App"), Shortcut(i));
    for (auto _ : state) {
        for (ProgramFolderItem &item : items) {
            item.ClearIcon();
            benchmark::DoNotOptimize(item.GetIcon());
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ItemIcon100Cold)->Unit(benchmark::kMillisecond);

void BM_ItemIcon100Warm(benchmark::State &state)
{
    Device();
    std::vector<ProgramFolderItem> items;
    for (int i = 0; i < 100; ++i)
        items.emplace_back(BString(u"App"), Shortcut(i));
    for (ProgramFolderItem &item : items)
        item.GetIcon();
    for (auto _ : state)
        for (ProgramFolderItem &item : items)
            benchmark::DoNotOptimize(item.GetIcon());
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ItemIcon100Warm)->Unit(benchmark::kMillisecond);

void BM_StartMenu200PerGetLaunchItems(benchmark::State &state)
{
    Device();
    ProgramFolderManager *manager = ProgramFolderManager_Instance();
    for (auto _ : state) {
        auto *collection = manager->GetLaunchItems();
        if (collection->GetCount() != 200)
            state.SkipWithError("the start menu does not list 200 shortcuts");
        intrusive_ptr_release(collection);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_StartMenu200PerGetLaunchItems)->Unit(benchmark::kMillisecond);

double ThreadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

// The UI thread's part: every delivery it runs is timed, in the thread's own processor
// time (what the delivery costs it) and in wall time (which includes being preempted
// by the 50 decoding threads and everything else on the machine).
void BM_Photos50OnTaskThreads(benchmark::State &state)
{
    Device();
    BenchUi();
    double deliveryMicros = 0, worstMicros = 0, cpuMicros = 0, worstCpuMicros = 0;
    int deliveries = 0;
    for (auto _ : state) {
        std::vector<boost::intrusive_ptr<Trelin::IO::AsyncImageLoader>> loaders;
        struct Done {
            int count = 0;
            void OnComplete(lodrin::SwigScriptObject, int) { ++count; }
        } done;
        for (int i = 0; i < 50; ++i) {
            loaders.emplace_back(new Trelin::IO::AsyncImageLoader);
            loaders.back()->OnComplete.Connect(&done, &Done::OnComplete);
            loaders.back()->BeginLoadFile(BString(Wide("\\Photos\\photo" + std::to_string(i) + ".jpg")), false, true);
        }
        CThreadDispatcher &dispatcher = BenchUi().Get();
        while (done.count < 50) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ThreadCpuMicros();
            const int before = done.count;
            dispatcher.ProcessOne();
            const double cpu = ThreadCpuMicros() - cpuStart;
            const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            if (done.count > before) {
                deliveryMicros += micros;
                worstMicros = std::max(worstMicros, micros);
                cpuMicros += cpu;
                worstCpuMicros = std::max(worstCpuMicros, cpu);
                ++deliveries;
            } else {
                std::this_thread::yield();
            }
        }
        for (auto &loader : loaders)
            loader->OnComplete.Disconnect(&done, &Done::OnComplete);
    }
    state.counters["ui_cpu_us_per_delivery"] = deliveries ? cpuMicros / deliveries : 0;
    state.counters["ui_cpu_us_worst_delivery"] = worstCpuMicros;
    state.counters["ui_wall_us_per_delivery"] = deliveries ? deliveryMicros / deliveries : 0;
    state.counters["ui_wall_us_worst_delivery"] = worstMicros;
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_Photos50OnTaskThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: what one photo would cost the UI thread without the task threads.
void BM_PhotoDecodedOnTheUiThread(benchmark::State &state)
{
    Device();
    for (auto _ : state) {
        platform::imaging::ImagePtr picture;
        tavra::Image image;
        Trelin::IO::ImagingFactory::CreateImageFromFile(picture, BString(u"\\Photos\\photo0.jpg"));
        Trelin::IO::ImagingFactory::DecodeToImage(picture, image);
        image.ResizeForTexture();
        benchmark::DoNotOptimize(image.GetWidth());
    }
}
BENCHMARK(BM_PhotoDecodedOnTheUiThread)->Unit(benchmark::kMillisecond);

} // namespace
