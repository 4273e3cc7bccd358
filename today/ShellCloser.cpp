/*
 * Finds the shell's window, posts it the guarded close message and, when asked to wait, ends the
 * process if it outlasts the wait. Close gets that process through OpenProcessOf, which prefers an
 * opener set by SetProcessOpener. The mutex guards that shared opener.
 */
#include "today/ShellCloser.h"

#include "platform/window/Window.h"
#include "foundation/SharedKeys.h"
#include "today/HomeScreenKeys.h"

#include <mutex>

namespace Trelin::Today {
namespace {

std::mutex g_openerMutex;
ShellCloser::ProcessOpener g_opener;

} // namespace

std::shared_ptr<platform::process::ProcessHandle> ShellCloser::OpenProcessOf(platform::window::HWND window)
{
    // Copied so that the call runs outside the lock; an opener may then call SetProcessOpener
    // without a deadlock.
    ProcessOpener opener;
    {
        std::lock_guard lock(g_openerMutex);
        opener = g_opener;
    }
    if (opener)
        return opener(window);
    const int pid = platform::window::GetWindowProcessId(window);
    return pid > 0 ? platform::process::ProcessHandle::Open(pid) : nullptr;
}

void ShellCloser::SetProcessOpener(ProcessOpener opener)
{
    std::lock_guard lock(g_openerMutex);
    g_opener = std::move(opener);
}

bool ShellCloser::Close(bool wait)
{
    const platform::window::HWND shell = platform::window::FindWindow(kShellWindowClass);
    std::shared_ptr<platform::process::ProcessHandle> process;
    // The process is opened before the message goes out: once the window is gone, its process id
    // can no longer be asked for.
    if (wait && shell)
        process = OpenProcessOf(shell);
    if (shell)
        platform::window::PostMessage(shell, platform::window::WM_CLOSE, SharedKeys::CloseGuardWParam(),
                                      SharedKeys::CloseGuardLParam());
    if (process && !process->Wait(kWaitMs))
        process->Terminate(kTerminatedExitCode);
    return shell != nullptr;
}

} // namespace Trelin::Today
