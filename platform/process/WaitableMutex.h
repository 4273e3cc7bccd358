#pragma once
// A named mutex that processes take in turn (the album's media list is written by
// the indexer and read by the shell under one): wait for it with a time-out, hold
// it, release it. A lock on a file in the runtime folder, so a holder that dies
// releases it; each object is its own holder, also within one process.
#include "platform/io/UniqueFd.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform::process {

class WaitableMutex {
public:
    // Opens (creating when needed) the mutex of that name; null when its file
    // cannot be made.
    static std::unique_ptr<WaitableMutex> Open(std::u16string_view name);
    ~WaitableMutex();
    WaitableMutex(const WaitableMutex &) = delete;
    WaitableMutex &operator=(const WaitableMutex &) = delete;

    // True once held; false when another holder kept it for the whole time-out (ms).
    bool Wait(std::uint32_t timeoutMs);
    void Release();
    bool Held() const { return m_held; }

private:
    explicit WaitableMutex(io::UniqueFd fd) : m_fd(std::move(fd)) {}
    io::UniqueFd m_fd; // the lock file
    bool m_held = false;
};

} // namespace platform::process
