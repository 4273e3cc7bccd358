#include "platform/pim/ChangeWatch.h"

#include "platform/fs/HostFile.h"
#include "platform/sql/PreparedStatement.h"
#include "platform/sql/PrivateStore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::pim {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// Looks after a write that did not show a commit yet: 1, 2, 4 ... 256 ms later.
constexpr int kFirstSettleMs = 1;
constexpr int kLastSettleMs = 256;

} // namespace

ChangeWatch::ChangeWatch(std::string databasePath, std::string threadName, Callback onChange)
    : m_logPath(databasePath + "-wal"), m_threadName(std::move(threadName)), m_onChange(std::move(onChange))
{
    sqlite3 *db =
        platform::sql::OpenPrivateStore(databasePath, platform::sql::StoreOptions{false, false, false, false}).db;
    if (!db)
        return;
    if (!m_stopWake.Valid()) {
        sqlite3_close(db);
        return;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    m_inotifyFd.Reset(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    WatchLog();
    // Read after the log is watched: a commit from here on wakes the thread.
    m_version = DataVersion();
}

ChangeWatch::~ChangeWatch()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    sqlite3_close(m_db);
}

void ChangeWatch::Announce(const std::string &databasePath)
{
    // Its time stamps only: SQLite reads neither, watchers see the change.
    if (const io::UniqueFd log{fs::OpenWithoutLinks(databasePath + "-wal")})
        ::futimens(log.Get(), nullptr);
}

void ChangeWatch::Start()
{
    if (!m_db || m_thread.joinable())
        return;
    m_thread = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
    pthread_setname_np(m_thread.native_handle(), m_threadName.substr(0, 15).c_str());
}

bool ChangeWatch::WatchLog()
{
    if (!m_inotifyFd)
        return false;
    // A read opens (and so makes) the log of a file in WAL mode.
    sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // Watched by the descriptor's own name, which leads to the file that was
    // opened whatever stands at its path by now.
    const io::UniqueFd log(fs::OpenWithoutLinks(m_logPath));
    m_logWatch = log ? ::inotify_add_watch(m_inotifyFd.Get(), ("/proc/self/fd/" + std::to_string(log.Get())).c_str(),
                                           IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF)
                     : -1;
    return m_logWatch >= 0;
}

std::int64_t ChangeWatch::DataVersion()
{
    sql::PreparedStatement version(m_db, "PRAGMA data_version");
    return version.Step() ? version.Int(0) : -1;
}

ChangeWatch::Wake ChangeWatch::Wait(int timeoutMs)
{
    pollfd fds[2] = {{m_stopWake.Fd(), POLLIN, 0}, {m_inotifyFd.Get(), POLLIN, 0}};
    const nfds_t count = m_inotifyFd ? 2 : 1;
    const int ready = ::poll(fds, count, timeoutMs);
    if (ready < 0 && errno != EINTR)
        return Wake::Stop;
    if (fds[0].revents & POLLIN)
        return Wake::Stop;
    if (count < 2 || !(fds[1].revents & POLLIN))
        return Wake::Timeout;
    bool lost = false;
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = ::read(m_inotifyFd.Get(), events, sizeof events);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            lost = lost || (event->mask & IN_IGNORED) != 0;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    // The log was removed or replaced: watch the one the next read makes, else
    // look from time to time.
    if (lost)
        WatchLog();
    return Wake::Log;
}

void ChangeWatch::Run(std::stop_token stop)
{
    m_stopWake.Follow(std::move(stop));
    int settle = 0; // the next look after writes that showed no commit; 0: none due
    for (;;) {
        const int timeout = settle ? settle : m_logWatch >= 0 ? -1 : kFallbackPollMs;
        // Asleep until the next commit: what the connection cached (the reads of
        // the callback) goes back meanwhile.
        if (timeout < 0)
            sqlite3_db_release_memory(m_db);
        const Wake wake = Wait(timeout);
        if (wake == Wake::Stop)
            return;
        const std::int64_t version = DataVersion();
        if (version != m_version) {
            m_version = version;
            settle = 0;
            m_onChange(m_db);
        } else if (wake == Wake::Log) {
            settle = kFirstSettleMs;
        } else if (settle) {
            settle = settle < kLastSettleMs ? settle * 2 : 0;
        }
    }
}

} // namespace platform::pim
