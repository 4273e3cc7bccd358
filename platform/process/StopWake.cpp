#include "platform/process/StopWake.h"

#include <sys/eventfd.h>

#include <cstdint>

namespace platform::process {

StopWake::StopWake() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

StopWake::~StopWake()
{
    // The callback goes first: a stop requested now must not write to a closed fd.
    m_callback.reset();
}

void StopWake::Follow(std::stop_token stop)
{
    m_callback.reset();
    m_callback.emplace(std::move(stop), std::function<void()>([this] { Wake(); }));
}

void StopWake::Wake() noexcept
{
    // The counter cannot be full: it is written once per stop.
    const std::uint64_t one = 1;
    if (m_fd)
        m_fd.WriteAll(&one, sizeof one);
}

} // namespace platform::process
