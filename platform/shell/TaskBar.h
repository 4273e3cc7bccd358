#pragma once
// The phone's task bar, the window of class "HHTaskBar" that programs post to (1155
// after activation) and show again when they leave. Here it is a window made with the
// desktop, on the desktop's thread, that records the messages it gets (the newest in
// memory, and as lines "<message> <wParam> <lParam>" in "taskbar.log" in the runtime
// folder, rolled over to "taskbar.log.1", so tests of another process can read it;
// see TaskBarRecorder) and draws the top strip of the desktop as the phone's task bar
// does: signal, clock and battery (see TaskBarStrip), redrawn when one of them changes.
#include "platform/shell/TaskBarRecorder.h"
#include "platform/window/WindowTypes.h"

#include <vector>

namespace platform::shell {

inline constexpr char16_t kTaskBarClass[] = u"HHTaskBar";

class TaskBarStrip;

class TaskBar {
public:
    // The task bar window of this process, made on first use on the calling thread.
    static platform::window::HWND Create();
    // Messages received so far, oldest first (window creation and destruction and
    // the task bar's own clock timer excluded), at most the recorder's capacity.
    static std::vector<TaskBarMessage> Received();
    static void Clear();
    // The strip the desktop shows.
    static TaskBarStrip &Strip();
};

} // namespace platform::shell
