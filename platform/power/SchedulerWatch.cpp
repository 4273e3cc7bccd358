#include "platform/power/SchedulerWatch.h"

#include "platform/clock/LocalTime.h"
#include "platform/power/SystemPowerState.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/process/Scheduler.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace platform::power {
namespace {

constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_CREATE;

} // namespace

SchedulerWatch::SchedulerWatch()
{
    m_watchFd.Reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!m_watchFd || !m_stopWake.Valid())
        return;
    std::string state;
    try {
        state = fs::RuntimePath("state/x");
        state.resize(state.size() - 2);
    } catch (...) {
        return;
    }
    if (inotify_add_watch(m_watchFd.Get(), process::Scheduler::Folder().c_str(), kChanges) < 0 ||
        inotify_add_watch(m_watchFd.Get(), state.c_str(), kChanges) < 0)
        return;
    m_running = true;
    m_thread = std::jthread([this](std::stop_token stop) { Loop(stop); });
    m_stopWake.Follow(m_thread.get_stop_token());
}

SchedulerWatch::~SchedulerWatch()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void SchedulerWatch::Loop(std::stop_token stop)
{
    // A due run that could not be taken off the list (it cannot be written) is tried
    // again a second later, not at once.
    bool failed = false;
    while (!stop.stop_requested()) {
        int wait = -1;
        std::u16string power;
        // Asleep, nothing runs; waking, the wake-up itself starts what is due.
        const bool asleep = platform::power::GetSystemPowerState(power) &&
                            (power == platform::power::kPowerStateSuspended ||
                             power == platform::power::kPowerStateResuming);
        uint64_t next = 0;
        if (!asleep && process::Scheduler::NextRunTime(next)) {
            uint64_t now = 0;
            platform::clock::SystemTimeToFileTime(platform::clock::GetLocalTime(), now);
            if (next <= now && !failed) {
                m_started += int(process::Scheduler::RunDue().size());
                uint64_t after = 0;
                failed = process::Scheduler::NextRunTime(after) && after <= now;
                continue;
            }
            // File times count 100 ns; a wake a millisecond late is still on time.
            wait = next <= now ? 1000 : int(std::min<uint64_t>((next - now) / 10000 + 1, INT_MAX));
            failed = false;
        }
        // A pass counts once it has looked at the power state and the schedule, so
        // that whoever waits for it knows what it saw came after.
        ++m_passes;
        pollfd fds[2] = {{m_watchFd.Get(), POLLIN, 0}, {m_stopWake.Fd(), POLLIN, 0}};
        if (poll(fds, 2, wait) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN)
            return;
        char buffer[4096];
        while (read(m_watchFd.Get(), buffer, sizeof buffer) > 0) {
        }
    }
}

} // namespace platform::power
