#pragma once
// The desktop's one foreground window, shared by the processes of a runtime folder
// through the file "foreground" (process id and handle, changed under a lock).
#include "platform/window/WindowTypes.h"

namespace platform::window {

class Foreground {
public:
    // Makes the window (of this process or another) the foreground window; the one
    // that loses it is told first. False for a handle that names no window.
    static bool Set(HWND window);
    // Null when none or when its process has gone.
    static HWND Get();
    // The foreground window when it is ours, else the last of ours that was.
    static HWND Active();
    // The window is hidden or going: when it is the foreground, nothing is.
    static void Release(HWND window);

    // This process's side of a change (also asked for by other processes).
    static void ActivateLocal(HWND window);
    static void DeactivateLocal(HWND window);
};

} // namespace platform::window
