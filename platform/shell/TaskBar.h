#pragma once
// The phone's task bar, the window of class "HHTaskBar" that programs post to (1155
// after activation) and show again when they leave. Here it is a recorder: a window
// made with the desktop, on the desktop's thread, that keeps every message it gets
// (in memory and as lines "<message> <wParam> <lParam>" in "taskbar.log" in the
// runtime folder, so tests of another process can read it) and draws nothing but the
// top strip of the desktop.
#include "platform/window/WindowTypes.h"

#include <vector>

namespace platform::shell {

inline constexpr char16_t kTaskBarClass[] = u"HHTaskBar";

struct TaskBarMessage {
    platform::window::UINT message;
    platform::window::WPARAM wParam;
    platform::window::LPARAM lParam;
};

class TaskBar {
public:
    // The task bar window of this process, made on first use on the calling thread.
    static platform::window::HWND Create();
    // Messages received so far, oldest first (window creation and destruction excluded).
    static std::vector<TaskBarMessage> Received();
    static void Clear();
};

} // namespace platform::shell
