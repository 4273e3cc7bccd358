/*
 * Records each close request in two separate atomics, so a reader on another thread can see the
 * new size with the old count.
 */
#include "platform/shell/BackgroundPrograms.h"

#include <atomic>

namespace platform::shell {
namespace {
std::atomic<unsigned> g_requests{0};
std::atomic<std::uint32_t> g_lastBytes{0};
} // namespace

bool CloseBackgroundPrograms(std::uint32_t bytesSought)
{
    g_lastBytes = bytesSought;
    ++g_requests;
    return true;
}

unsigned BackgroundCloseRequests()
{
    return g_requests;
}

std::uint32_t LastBytesSought()
{
    return g_lastBytes;
}

} // namespace platform::shell
