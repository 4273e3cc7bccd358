#include "platform/shell/TaskBar.h"

#include "platform/process/RuntimeFolder.h"
#include "platform/window/Desktop.h"
#include "platform/window/Window.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace platform::shell {
namespace window = platform::window;
namespace {

constexpr uint32_t kTaskBarColour = 0x0C2A4A;

struct State {
    std::mutex mutex;
    window::HWND window = nullptr;
    std::vector<TaskBarMessage> received;
};

State &TheState()
{
    static State *state = new State;
    return *state;
}

void AppendToLog(const TaskBarMessage &entry)
{
    std::string path;
    try {
        path = platform::process::RuntimePath("taskbar.log");
    } catch (...) {
        return;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[96];
    const int length = std::snprintf(line, sizeof line, "%u %llu %lld\n", entry.message,
                                     static_cast<unsigned long long>(entry.wParam), static_cast<long long>(entry.lParam));
    if (write(fd, line, static_cast<size_t>(length)) < 0) {
        // The in-memory record still has it.
    }
    close(fd);
}

window::LRESULT TaskBarProc(window::HWND hwnd, window::UINT message, window::WPARAM wParam, window::LPARAM lParam)
{
    if (message != window::WM_CREATE && message != window::WM_DESTROY) {
        const TaskBarMessage entry{message, wParam, lParam};
        {
            State &state = TheState();
            std::lock_guard lock(state.mutex);
            state.received.push_back(entry);
        }
        AppendToLog(entry);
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
        window::Desktop::Instance().AddPainter([](uint32_t *pixels, int stride, int width, int) {
            for (int y = 0; y < 52; ++y)
                std::fill(pixels + size_t(y) * size_t(stride), pixels + size_t(y) * size_t(stride) + width, kTaskBarColour);
        });
    });
    const window::HWND made = window::CreateWindow(kTaskBarClass, {.title = u"", .width = window::kDesktopWidth, .height = 52});
    std::lock_guard lock(state.mutex);
    state.window = made;
    return made;
}

std::vector<TaskBarMessage> TaskBar::Received()
{
    State &state = TheState();
    std::lock_guard lock(state.mutex);
    return state.received;
}

void TaskBar::Clear()
{
    State &state = TheState();
    std::lock_guard lock(state.mutex);
    state.received.clear();
}

} // namespace platform::shell
