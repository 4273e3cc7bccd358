#pragma once
// Starts the scheduler's runs (platform/process/Scheduler.h) when their time comes, while the device is
// awake: the emulated phone's timer. Its thread sleeps until the soonest run is due and
// wakes early only when the list, the device clock or the power state changes, so it
// costs nothing while nothing is due. While the system power state is "suspended" or
// "resuming" it starts nothing: a sleeping device runs what was due when it wakes, and
// the wake-up starts it (`trelin-device power resume`).
#include "platform/io/UniqueFd.h"

#include <atomic>
#include <stop_token>
#include <thread>

#include "platform/process/StopWake.h"

namespace platform::power {

class SchedulerWatch {
public:
    SchedulerWatch();
    // Stops the thread.
    ~SchedulerWatch();
    SchedulerWatch(const SchedulerWatch &) = delete;
    SchedulerWatch &operator=(const SchedulerWatch &) = delete;

    // False when the thread could not watch (no inotify or no folders).
    bool Running() const { return m_running; }
    // Programs started so far, and times the schedule was looked at (for tests).
    int Started() const { return m_started.load(); }
    int Passes() const { return m_passes.load(); }

private:
    void Loop(std::stop_token stop);

    platform::io::UniqueFd m_watchFd;
    process::StopWake m_stopWake;
    bool m_running = false;
    std::atomic<int> m_started{0};
    std::atomic<int> m_passes{0};
    std::jthread m_thread;
};

} // namespace platform::power
