// The window layer: how often a thread that waits for messages wakes while nothing
// happens (on the display's connection when there is a display), against one timer;
// and a send to another process's window against a send to another thread's and a
// call on the same thread.
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "tests/support/PeerProcess.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

using namespace platform::window;

namespace {

constexpr UINT kEcho = WM_USER + 1;
constexpr char16_t kClass[] = u"BenchWindow";

// Benchmarks meet their peer in a folder of their own, never the user's.
const bool g_runtimeFolder = [] {
    if (!std::getenv("TRELIN_RUNTIME_DIR")) {
        static std::string folder = (std::filesystem::temp_directory_path() / "trelin-bench-XXXXXX").string();
        if (mkdtemp(folder.data()))
            setenv("TRELIN_RUNTIME_DIR", folder.c_str(), 1);
    }
    return true;
}();

LRESULT EchoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == kEcho ? static_cast<LRESULT>(wParam + 1) : DefWindowProc(window, message, wParam, lParam);
}

int RunPeer()
{
    RegisterClass(kClass, EchoProc);
    if (!CreateWindow(kClass, {.title = u"Peer"}))
        return 1;
    testsupport::PeerSay("ready");
    Message message;
    while (GetMessage(message) > 0)
        DispatchMessage(message);
    return 0;
}

const bool g_peer = testsupport::PeerRole("window-bench", RunPeer);

// Idle: one thread waits for a single timer of the given period; wake-ups per second
// of waiting is the number of blocking waits over the time waited.
void WaitForTimer(benchmark::State &state, bool onScreen)
{
    static bool registered = RegisterClass(u"BenchIdle", DefWindowProc);
    (void)registered;
    const HWND window = CreateWindow(u"BenchIdle", {.title = u"Idle", .width = 64, .height = 64, .onScreen = onScreen});
    if (!window) {
        state.SkipWithError("no window (an on-screen one needs a display)");
        return;
    }
    const auto period = static_cast<uint32_t>(state.range(0));
    auto queue = MessageQueue::Current();
    Message message;
    while (PeekMessage(message, nullptr, 0, 0, PM_REMOVE)) {
    }
    SetTimer(window, 1, period, nullptr);
    uint64_t waits = 0;
    uint64_t ticks = 0;
    for (auto _ : state) {
        const uint64_t before = queue->BlockingWaits();
        do {
            GetMessage(message);
        } while (message.message != WM_TIMER);
        waits += queue->BlockingWaits() - before;
        ++ticks;
    }
    KillTimer(window, 1);
    DestroyWindow(window);
    state.counters["wakeups_per_s"] = benchmark::Counter(double(waits), benchmark::Counter::kIsRate);
    state.counters["wakeups_per_timer"] = double(waits) / double(ticks ? ticks : 1);
}

void BM_WaitOnScreen(benchmark::State &state) { WaitForTimer(state, true); }
void BM_WaitHidden(benchmark::State &state) { WaitForTimer(state, false); }
// 1000 ms stands for an idle thread (one wake a second is the timer itself); 10 ms for
// a thread with a busy timer.
BENCHMARK(BM_WaitOnScreen)->Arg(1000)->Arg(10)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitHidden)->Arg(1000)->Arg(10)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Reference: the procedure called on the window's own thread.
void BM_SendSameThread(benchmark::State &state)
{
    RegisterClass(kClass, EchoProc);
    const HWND window = CreateWindow(kClass, {.title = u"Here"});
    WPARAM value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(value = static_cast<WPARAM>(SendMessage(window, kEcho, value, 0)));
    DestroyWindow(window);
}
BENCHMARK(BM_SendSameThread);

void BM_SendOtherThread(benchmark::State &state)
{
    RegisterClass(kClass, EchoProc);
    std::atomic<HWND> window{nullptr};
    std::atomic<uint32_t> threadId{0};
    std::thread owner([&] {
        window = CreateWindow(kClass, {.title = u"Thread"});
        threadId = GetCurrentThreadId();
        Message message;
        while (GetMessage(message) > 0)
            DispatchMessage(message);
        DestroyWindow(window);
    });
    while (!window.load())
        std::this_thread::yield();
    WPARAM value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(value = static_cast<WPARAM>(SendMessage(window, kEcho, value, 0)));
    PostThreadMessage(threadId, WM_QUIT, 0, 0);
    owner.join();
}
BENCHMARK(BM_SendOtherThread);

void BM_SendOtherProcess(benchmark::State &state)
{
    testsupport::PeerProcess peer("window-bench");
    if (peer.Pid() <= 0 || peer.ReadLine() != "ready") {
        state.SkipWithError("peer did not start");
        return;
    }
    const HWND window = FindWindow(kClass, u"Peer");
    if (!window) {
        state.SkipWithError("peer window not found");
        return;
    }
    WPARAM value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(value = static_cast<WPARAM>(SendMessage(window, kEcho, value, 0)));
    if (value != static_cast<WPARAM>(state.iterations()))
        state.SkipWithError("wrong answers");
}
BENCHMARK(BM_SendOtherProcess);

} // namespace
