#pragma once
// Follows the commits to an SQLite file in WAL mode, whichever process or
// connection makes them. Every commit writes the file's write-ahead log, so a
// thread of its own sleeps, with no time-out, on an inotify watch of that log
// and its stop request (made readable by StopWake); when it wakes and finds the file's data
// version moved, it calls back. Nothing runs while the file is unchanged.
//
// A commit becomes visible only after its last write to the log (in shared
// memory, which no file watch sees), so writers of ours touch the log once
// they have committed (Announce): that wakes the thread when the change can
// be read. A writer that does not is still seen: after its writes the thread
// looks again a few times over half a second, and then sleeps again.
// Where inotify cannot be had it looks every kFallbackPollMs instead.
//
// The watch keeps a connection of its own open, which also keeps the log in
// place between the writers' connections; what it cached is handed back each
// time the thread goes to sleep.
#include "platform/io/UniqueFd.h"
#include "platform/process/StopWake.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>

struct sqlite3;

namespace platform::pim {

class ChangeWatch {
public:
    // On the watch's thread, with its connection (which sees every other
    // connection's commits): read what changed through it.
    using Callback = std::function<void(sqlite3 *db)>;

    static constexpr int kFallbackPollMs = 50;

    // After a commit to the file: wakes its watchers in every process.
    static void Announce(const std::string &databasePath);

    // Opens the connection and watches the log from here on; IsReady is false
    // when the file cannot be opened. Nothing is called back before Start.
    ChangeWatch(std::string databasePath, std::string threadName, Callback onChange);
    // After it returns the callback is not running and never runs again.
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch &) = delete;
    ChangeWatch &operator=(const ChangeWatch &) = delete;

    bool IsReady() const { return m_db != nullptr; }
    // Commits made since the constructor returned are reported after Start.
    void Start();
    // Whether the log is watched (else the thread polls).
    bool IsWatchingLog() const { return m_logWatch >= 0; }

private:
    void Run(std::stop_token stop);
    enum class Wake { Log, Timeout, Stop };
    // Blocks until the log may have changed or the time-out (ms, -1: none) passed.
    Wake Wait(int timeoutMs);
    bool WatchLog();
    std::int64_t DataVersion();

    std::string m_logPath;
    std::string m_threadName;
    Callback m_onChange;
    sqlite3 *m_db = nullptr;
    platform::process::StopWake m_stopWake;
    platform::io::UniqueFd m_inotifyFd;
    int m_logWatch = -1;
    std::int64_t m_version = -1;
    std::jthread m_thread;
};

} // namespace platform::pim
