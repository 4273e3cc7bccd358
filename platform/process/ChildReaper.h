#pragma once
// The one thread that reaps the programs this process started: it sleeps in poll()
// on a pidfd per child, the additions and its stop, so no child stays a zombie and
// no thread is made per child. Its owner's destruction stops and joins it; a child
// still running then is left to the system.
#include "platform/process/StopWake.h"

#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace platform::process {

class ChildReaper {
public:
    // Called on the reaper's thread with each reaped child's status: its exit code,
    // or 128 + the signal that ended it.
    using Ended = std::function<void(int pid, int exitCode)>;

    explicit ChildReaper(Ended ended);
    ~ChildReaper();
    ChildReaper(const ChildReaper &) = delete;
    ChildReaper &operator=(const ChildReaper &) = delete;

    // A child of this process, not waited for elsewhere.
    void Watch(int pid);

private:
    struct Child {
        int pid = 0;
        int fd = -1; // its pidfd; -1 when none could be had (then looked at from time to time)
    };

    void Run(std::stop_token stop);
    // True when the child has been reaped (or cannot be: not ours any more).
    bool Reap(const Child &child);

    Ended m_ended;
    StopWake m_stopWake;
    int m_addedFd = -1; // eventfd: children were added
    std::mutex m_mutex;
    std::vector<Child> m_added;
    std::jthread m_thread;
};

} // namespace platform::process
