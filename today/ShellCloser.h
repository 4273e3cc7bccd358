#pragma once
// Closing the shell as the home-screen entry does: the shell's main window (class
// "Trelin") gets WM_CLOSE with the guard pair the shell honours (SharedKeys.h); when
// asked to wait, up to five seconds for its process to end, then the process is ended.
#include "platform/process/ProcessHandle.h"
#include "platform/window/WindowTypes.h"

#include <functional>
#include <memory>

namespace Trelin::Today {

class ShellCloser {
public:
    static constexpr uint32_t kWaitMs = 5000;
    static constexpr uint32_t kTerminatedExitCode = 0xFFFFFFFF;

    // True when the shell's window was found.
    static bool Close(bool wait);

    // The process of a window (of any process of the user), null when it cannot be
    // opened. Tests put their own in place to stand for a process that cannot be.
    using ProcessOpener = std::function<std::shared_ptr<platform::process::ProcessHandle>(platform::window::HWND)>;
    static std::shared_ptr<platform::process::ProcessHandle> OpenProcessOf(platform::window::HWND window);
    static void SetProcessOpener(ProcessOpener opener);
};

} // namespace Trelin::Today
