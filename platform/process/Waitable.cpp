/*
 * Waits for one of several objects by alternating between taking and sleeping. The descriptors are
 * gathered once; each round then tries the objects in index order before it polls, so an object
 * signalled before the call is taken without blocking. A readable descriptor is only a hint: the
 * loop goes back to TryTake, which decides.
 */
#include "platform/process/Waitable.h"

#include "platform/clock/Clock.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace platform::process {
namespace {

// Under the fake clock time moves only when a test moves it, which no descriptor
// shows: a limited wait looks at the fake time again after this much real time.
constexpr int kFakeClockSliceMs = 2;

int64_t NowMs()
{
    return platform::clock::PerformanceCounter() / 1000000;
}

} // namespace

int WaitForAny(const std::vector<Waitable *> &objects, uint32_t timeoutMs)
{
    if (objects.empty())
        return kWaitFailed;
    std::vector<pollfd> fds;
    fds.reserve(objects.size());
    for (Waitable *object : objects) {
        if (!object)
            return kWaitFailed;
        const int fd = object->WaitDescriptor();
        if (fd < 0)
            return kWaitFailed;
        fds.push_back(pollfd{fd, POLLIN, 0});
    }
    const bool limited = timeoutMs != kInfinite;
    // A time-out of 0 puts the end at the present moment, so the objects are tried once and
    // nothing is polled.
    const int64_t end = NowMs() + int64_t(limited ? timeoutMs : 0);
    for (;;) {
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->TryTake())
                return int(i);
        }
        int wait = -1;
        if (limited) {
            const int64_t left = end - NowMs();
            if (left <= 0)
                return kWaitTimeout;
            // poll() takes an int: of 3000000000 ms the first call waits at most 2147483647, and
            // the next round works out the rest.
            wait = int(std::min<int64_t>(left, INT_MAX));
            if (platform::clock::IsFake())
                wait = kFakeClockSliceMs;
        }
        const int ready = poll(fds.data(), fds.size(), wait);
        if (ready < 0 && errno != EINTR)
            return kWaitFailed;
        for (const pollfd &fd : fds) {
            if (fd.revents & (POLLERR | POLLNVAL))
                return kWaitFailed;
        }
    }
}

int WaitForAny(std::initializer_list<Waitable *> objects, uint32_t timeoutMs)
{
    return WaitForAny(std::vector<Waitable *>(objects), timeoutMs);
}

} // namespace platform::process
