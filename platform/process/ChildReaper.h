#pragma once
// The one thread that reaps the programs this process started: it sleeps in poll()
// on a pidfd per child, the additions and its stop, so no child stays a zombie and
// no thread is made per child. Its owner's destruction stops and joins it; a child
// still running then is left to the system.
//
// A full descriptor table does not stop it: it holds pidfds for at most half of the
// descriptors the process may have (the rest stay for the process's own files), and
// a child without one, or beyond what one poll() may watch, is waited for by its
// process id from time to time. Each reaped child's pidfd is closed at once.
#include "platform/io/UniqueFd.h"
#include "platform/process/StopWake.h"

#include <atomic>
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
        io::UniqueFd fd; // its pidfd; none when none was had (then looked at from time to time)
    };

    void Run(std::stop_token stop);
    // True when the child has been reaped (or cannot be: not ours any more); its
    // pidfd is closed then.
    bool Reap(Child &child);
    void Release(io::UniqueFd &fd);

    Ended m_ended;
    StopWake m_stopWake;
    io::UniqueFd m_addedFd; // eventfd: children were added
    std::mutex m_mutex;
    std::vector<Child> m_added;
    std::atomic<long> m_held{0}; // pidfds open
    std::jthread m_thread;
};

} // namespace platform::process
