#pragma once
// What the home screen's thread and the item's launcher thread share. Either thread
// may read or change any of it at any time, so each piece is atomic or guarded; the
// launcher thread only changes values, asks for a repaint and posts to the item
// window, and never waits for the home screen's thread (which may be waiting for it).
// The events are made before a launcher thread starts and closed only after it ended.
#include "platform/process/NamedEvent.h"
#include "platform/process/ProcessHandle.h"
#include "platform/window/WindowTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Trelin::Today {

// The item's states, as WM_USER + 1 answers them.
enum ItemStateValue : int {
    kStateCreated = 0,   // waiting for the platform; no text
    kStateTapToLaunch = 1, // the shell is not running and will not be started by itself
    kStateLaunching = 2,
    kStateRunning = 3,   // the shell's window exists; no text
    kStateEnded = 4,     // the watched shell ended; a relaunch is tried
    kStateFailed = 5,
};

struct ItemShared {
    std::atomic<platform::window::HWND> window{nullptr};
    std::atomic<int> state{kStateTapToLaunch};
    std::atomic<bool> autoLaunch{true};
    std::atomic<uint64_t> lastLaunch{0};
    std::atomic<bool> shown{false};
    std::atomic<int> lineHeight{0};

    std::shared_ptr<platform::process::NamedEvent> stop;
    std::shared_ptr<platform::process::NamedEvent> start3D;
    std::shared_ptr<platform::process::NamedEvent> restartStart;
    std::shared_ptr<platform::process::NamedEvent> restartReady;
    std::shared_ptr<platform::process::NamedEvent> restartEnd;

    // The shell being watched.
    std::mutex shellMutex;
    std::shared_ptr<platform::process::ProcessHandle> shellProcess;
    platform::window::HWND shellWindow = nullptr;

    void SetShell(platform::window::HWND window, std::shared_ptr<platform::process::ProcessHandle> process)
    {
        std::lock_guard lock(shellMutex);
        shellWindow = window;
        shellProcess = std::move(process);
    }
    void ForgetShellProcess()
    {
        std::lock_guard lock(shellMutex);
        shellProcess.reset();
    }
    void ForgetShellWindow()
    {
        std::lock_guard lock(shellMutex);
        shellWindow = nullptr;
    }
};

} // namespace Trelin::Today
