#pragma once
// The registry's notification thread: it follows the change log of the
// registry file (written by this and every other process) and calls each
// watch's callback once per change of its value, never on the writer's thread.
// It sleeps until a write modifies the file that every write announces itself
// in (Database::ChangeFile), or until this process kicks or stops it.
#include "platform/io/UniqueFd.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/Database.h"
#include "platform/registry/RegistryTypes.h"

namespace platform::registry {

// What a watch follows: a value under a key that need not exist yet.
struct WatchTarget {
    std::int64_t root = 0;
    std::vector<std::string> components; // folded key path below the root
    std::string path;                    // as the change log records it
    std::string fold;                    // folded value name
};

class Watcher {
public:
    // Fails (IsRunning false) when the file cannot be opened.
    explicit Watcher(const std::string &databasePath);
    ~Watcher();
    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;

    bool IsRunning() const { return m_thread.joinable(); }

    // startSeq: the last change already reflected in initial; only later
    // changes are reported.
    Notification Add(WatchTarget target, std::int64_t startSeq, StoredValue initial, ChangeCallback callback,
                     std::uintptr_t userData);
    // After Remove returns, the callback does not run again and is not running,
    // unless Remove was called from that very callback (which then finishes).
    bool Remove(Notification id);
    // A write in this process: look now (needed only where writes are not
    // announced, which the thread then polls for).
    void Kick();

private:
    struct Watch;
    struct Delivery;

    void Run(std::stop_token stop);
    // Blocks until there may be something to read.
    void Wait();
    void Wake();
    void Collect(std::vector<Delivery> &out);
    void Deliver(std::vector<Delivery> &deliveries);

    std::unique_ptr<Database> m_db; // used by the thread only
    std::int64_t m_lastSeq = 0;
    std::int64_t m_dataVersion = -1;
    platform::io::UniqueFd m_wakeFd;   // eventfd: kicks, and the thread's stop request
    platform::io::UniqueFd m_changeFd; // inotify on the change file; none: poll instead

    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<std::shared_ptr<Watch>> m_watches;
    Notification m_running = 0;
    std::jthread m_thread;
    std::thread::id m_threadId;
};

} // namespace platform::registry
