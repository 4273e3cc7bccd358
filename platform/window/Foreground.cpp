/*
 * Keeps one foreground window for the processes that share a runtime folder, as a process id and
 * handle in a locked file there. Set swaps the record under the lock, then tells the old window
 * and the new one, directly when this process owns it and through WindowServer otherwise. Get
 * turns the record back into a handle usable here, and Release empties it if it still names the
 * given window.
 */
#include "platform/window/Foreground.h"

#include "platform/fs/FileLock.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/io/UniqueFd.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlVideo.h"
#include "platform/window/Window.h"
#include "platform/window/WindowServer.h"
#include "platform/window/WindowTable.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform::window {
namespace {

constexpr uint32_t kActivateTimeout = 2000;

// Written by ActivateLocal and kept after deactivation, so it may name a window that is gone;
// Active checks that before using it.
std::atomic<uintptr_t> g_lastActive{0};

// The handle is the number used in the owning process, so it means nothing without the pid. Pid 0
// stands for no foreground.
struct Record {
    int pid = 0;
    uint64_t handle = 0;
};

// Opens the record file locked; -1 when the runtime folder cannot take it.
int OpenLocked()
{
    std::string path;
    try {
        path = platform::fs::RuntimePath("foreground");
    } catch (...) {
        return -1;
    }
    return platform::fs::OpenExclusive(path);
}

Record ReadRecord(int fd)
{
    char text[64] = {};
    const ssize_t got = pread(fd, text, sizeof text - 1, 0);
    Record record;
    if (got > 0) {
        unsigned long long handle = 0;
        // "123" alone would set pid and leave handle 0, so a partial match resets both. An empty
        // file also reads as no foreground.
        if (std::sscanf(text, "%d %llu", &record.pid, &handle) == 2)
            record.handle = handle;
        else
            record = {};
    }
    return record;
}

void WriteRecord(int fd, const Record &record)
{
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%d %llu\n", record.pid,
                                     static_cast<unsigned long long>(record.handle));
    if (ftruncate(fd, 0) == 0 && pwrite(fd, text, static_cast<size_t>(length), 0) < 0) {
        // A record that could not be written leaves no foreground; nothing else to do.
    }
}

bool Alive(int pid)
{
    // Signal 0 only tests for existence, and EPERM means the process exists under another user.
    // Zero and negative pids would address process groups, hence the first test.
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

// The (process, handle) pair a handle stands for; false when it names no window.
bool Identify(HWND window, Record &out)
{
    WindowTable &table = WindowTable::Instance();
    int pid;
    uint64_t remote;
    // A proxy is resolved to its owner's pid and handle, so a window gets the same pair whichever
    // process names it.
    if (table.RemoteOf(window, pid, remote)) {
        out = {pid, remote};
        return true;
    }
    if (!table.Exists(window))
        return false;
    out = {getpid(), reinterpret_cast<uintptr_t>(window)};
    return true;
}

void Tell(const Record &record, bool active)
{
    if (record.pid == 0)
        return;
    if (record.pid == getpid()) {
        const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(record.handle));
        if (WindowTable::Instance().Exists(window)) {
            if (active)
                Foreground::ActivateLocal(window);
            else
                Foreground::DeactivateLocal(window);
        }
        return;
    }
    if (!Alive(record.pid))
        return;
    WireMessage request(WireMessage::Activate);
    request.PutU64(record.handle);
    request.PutU8(active ? 1 : 0);
    WireMessage reply;
    WindowServer::Exchange(record.pid, request, reply, kActivateTimeout);
}

} // namespace

bool Foreground::Set(HWND window)
{
    Record next;
    if (!Identify(window, next))
        return false;
    Record previous;
    // The lock ends with this block, so waiting for another process in Tell does not hold up
    // others who need the record.
    if (const platform::io::UniqueFd fd(OpenLocked()); fd) {
        previous = ReadRecord(fd.Get());
        WriteRecord(fd.Get(), next);
    }
    const bool changed = previous.pid != next.pid || previous.handle != next.handle;
    // From (100, 7) to (100, 9), window 7 is deactivated and then 9 activated. Setting (100, 9)
    // again skips the first step but still activates 9.
    if (changed)
        Tell(previous, false);
    Tell(next, true);
    return true;
}

HWND Foreground::Get()
{
    const Record record = [] {
        const platform::io::UniqueFd fd(OpenLocked());
        return fd ? ReadRecord(fd.Get()) : Record{}; // no record: no foreground
    }();
    if (record.pid == getpid()) {
        const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(record.handle));
        return WindowTable::Instance().Exists(window) ? window : nullptr;
    }
    // Pid 0 fails this test too, so an empty record and a dead owner both give null.
    if (!Alive(record.pid))
        return nullptr;
    return WindowTable::Instance().Proxy(record.pid, record.handle);
}

HWND Foreground::Active()
{
    const HWND current = Get();
    int pid;
    uint64_t remote;
    if (current && !WindowTable::Instance().RemoteOf(current, pid, remote))
        return current;
    // With the foreground elsewhere or absent, the window last activated in this process answers,
    // if it still exists.
    const HWND last = reinterpret_cast<HWND>(g_lastActive.load());
    return WindowTable::Instance().Exists(last) ? last : nullptr;
}

void Foreground::Release(HWND window)
{
    Record mine;
    if (!Identify(window, mine))
        return;
    bool wasForeground = false;
    {
        const platform::io::UniqueFd fd(OpenLocked());
        if (!fd)
            return;
        // Comparing and clearing under one lock keeps a foreground set meanwhile by another
        // process from being wiped.
        const Record record = ReadRecord(fd.Get());
        wasForeground = record.pid == mine.pid && record.handle == mine.handle;
        if (wasForeground)
            WriteRecord(fd.Get(), Record{});
    }
    if (wasForeground)
        DeactivateLocal(window);
}

void Foreground::ActivateLocal(HWND window)
{
    WindowTable &table = WindowTable::Instance();
    table.SetVisible(window, true, nullptr);
    SdlVideo::Instance().ShowNative(window, true, true);
    g_lastActive.store(reinterpret_cast<uintptr_t>(window));
    PostMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
}

void Foreground::DeactivateLocal(HWND window)
{
    PostMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
}

} // namespace platform::window
