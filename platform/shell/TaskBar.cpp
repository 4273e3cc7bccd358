#include "platform/shell/TaskBar.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/shell/TaskBarStrip.h"
#include "platform/window/Desktop.h"
#include "platform/window/Window.h"

#include <mutex>

namespace platform::shell {
namespace window = platform::window;
namespace {

// The clock's timer: it fires when the shown minute ends, never in between.
constexpr uintptr_t kClockTimer = 1;
// Fired a little after the minute turns, so that the clock reads the new one.
constexpr uint32_t kClockMargin = 20;

struct State {
    std::mutex mutex;
    window::HWND window = nullptr;
    TaskBarRecorder recorder{TaskBarRecorder::kDefaultCapacity, std::string(), TaskBarRecorder::kDefaultLogLimit};
    unsigned logGeneration = ~0u;
};

State &TheState()
{
    static State *state = new State;
    return *state;
}

// The log lives in the runtime folder, which tests may change.
void FollowRuntimeFolder(State &state)
{
    const unsigned generation = platform::fs::RuntimeFolderGeneration();
    if (generation == state.logGeneration)
        return;
    state.logGeneration = generation;
    std::string path;
    try {
        path = platform::fs::RuntimePath("taskbar.log");
    } catch (...) {
        // No private folder: the record stays in memory.
    }
    state.recorder.SetLogPath(path);
}

// The strip watches the registry of the device root; a test may change the root.
void FollowDeviceRoot()
{
    static unsigned followed = ~0u;
    const unsigned generation = platform::fs::DeviceRootGeneration();
    if (generation != followed) {
        followed = generation;
        TaskBar::Strip().Follow();
    } else {
        TaskBar::Strip().Refresh();
    }
}

void ArmClock(window::HWND hwnd)
{
    const uint32_t wait = TaskBarStrip::MillisecondsToNextMinute(platform::clock::GetLocalTime()) + kClockMargin;
    window::SetTimer(hwnd, kClockTimer, wait, nullptr);
}

window::LRESULT TaskBarProc(window::HWND hwnd, window::UINT message, window::WPARAM wParam, window::LPARAM lParam)
{
    if (message == window::WM_TIMER && wParam == kClockTimer) {
        FollowDeviceRoot();
        ArmClock(hwnd);
        return 0;
    }
    if (message != window::WM_CREATE && message != window::WM_DESTROY) {
        State &state = TheState();
        {
            std::lock_guard lock(state.mutex);
            FollowRuntimeFolder(state);
        }
        state.recorder.Record({message, wParam, lParam});
    }
    if (message == window::WM_DESTROY) {
        State &state = TheState();
        std::lock_guard lock(state.mutex);
        if (state.window == hwnd)
            state.window = nullptr;
    }
    // It never closes: the phone's task bar outlives every program.
    if (message == window::WM_CLOSE)
        return 0;
    return window::DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

TaskBarStrip &TaskBar::Strip()
{
    // A clock set moves the minute's end: the timer fires now and counts from the new time.
    static TaskBarStrip *strip =
        new TaskBarStrip([] { window::Desktop::Instance().Invalidate(); },
                         [] {
                             State &state = TheState();
                             std::lock_guard lock(state.mutex);
                             if (state.window)
                                 window::PostMessage(state.window, window::WM_TIMER, kClockTimer, 0);
                         });
    return *strip;
}

window::HWND TaskBar::Create()
{
    State &state = TheState();
    {
        std::lock_guard lock(state.mutex);
        if (state.window && window::IsWindow(state.window))
            return state.window;
    }
    static std::once_flag registered;
    std::call_once(registered, [] {
        window::RegisterClass(kTaskBarClass, TaskBarProc);
        FollowDeviceRoot();
        window::Desktop::Instance().AddPainter([](uint32_t *pixels, int stride, int width, int height) {
            Strip().Paint(pixels, stride, width, height);
        });
    });
    const window::HWND made = window::CreateWindow(kTaskBarClass, {.title = u"", .width = window::kDesktopWidth, .height = 52});
    if (made)
        ArmClock(made);
    std::lock_guard lock(state.mutex);
    state.window = made;
    return made;
}

std::vector<TaskBarMessage> TaskBar::Received() { return TheState().recorder.Received(); }

void TaskBar::Clear() { TheState().recorder.Clear(); }

} // namespace platform::shell
