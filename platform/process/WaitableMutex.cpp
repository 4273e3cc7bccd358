/*
 * Turns an flock on a named file into a mutex with a time-out. Open makes the file and its
 * descriptor, Wait retries a non-blocking lock until the deadline, and Release or the destructor
 * lets it go.
 */
#include "platform/process/WaitableMutex.h"

#include "platform/fs/FileLock.h"
#include "platform/fs/RuntimeFolder.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace platform::process {

std::unique_ptr<WaitableMutex> WaitableMutex::Open(std::u16string_view name)
{
    std::string path;
    try {
        // Makes its private folder.
        path = fs::RuntimePath("sync/" + fs::SafeFileName(name) + ".lock");
    } catch (...) {
        return nullptr;
    }
    io::UniqueFd fd(platform::fs::OpenLockFile(path));
    if (!fd)
        return nullptr;
    return std::unique_ptr<WaitableMutex>(new WaitableMutex(std::move(fd)));
}

WaitableMutex::~WaitableMutex()
{
    Release();
}

bool WaitableMutex::Wait(std::uint32_t timeoutMs)
{
    // There is no count: a second Wait on a held object succeeds at once, and a single Release
    // still frees the lock.
    if (m_held)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (platform::fs::Flock(m_fd.Get(), LOCK_EX | LOCK_NB) == 0) {
            m_held = true;
            return true;
        }
        if (errno != EWOULDBLOCK)
            return false;
        // Checked after the attempt, so a time-out of 0 still gets one try at the lock.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // The lock has no wake-up across processes: look again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void WaitableMutex::Release()
{
    if (m_held) {
        flock(m_fd.Get(), LOCK_UN);
        m_held = false;
    }
}

} // namespace platform::process
