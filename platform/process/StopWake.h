#pragma once
// For a std::jthread that waits in poll(): an eventfd that the thread's stop request
// makes readable, so the stop token stays the one way to end such a thread too.
#include "platform/io/UniqueFd.h"

#include <functional>
#include <optional>
#include <stop_token>

namespace platform::process {

class StopWake {
public:
    StopWake();
    ~StopWake();
    StopWake(const StopWake &) = delete;
    StopWake &operator=(const StopWake &) = delete;

    // False when no eventfd could be made.
    bool Valid() const noexcept { return m_fd.Valid(); }
    // Readable (POLLIN) once the followed stop has been requested.
    int Fd() const noexcept { return m_fd.Get(); }
    // Follows `stop`: its request makes Fd() readable, at once when it already was.
    void Follow(std::stop_token stop);

private:
    void Wake() noexcept;

    io::UniqueFd m_fd;
    std::optional<std::stop_callback<std::function<void()>>> m_callback;
};

} // namespace platform::process
