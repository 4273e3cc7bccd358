#include "platform/registry/Watcher.h"

#include "platform/fs/HostFile.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform::registry {
namespace {

// Only where writes cannot be watched for: other processes' writes are then
// seen within one poll interval.
constexpr int kPollIntervalMs = 20;

std::atomic<Notification> g_nextId{1};

Notification NextId()
{
    Notification id = g_nextId.fetch_add(1, std::memory_order_relaxed);
    while (id == 0)
        id = g_nextId.fetch_add(1, std::memory_order_relaxed);
    return id;
}

} // namespace

struct Watcher::Watch {
    Notification id = 0;
    WatchTarget target;
    std::int64_t startSeq = 0;
    StoredValue last;
    ChangeCallback callback;
    std::uintptr_t userData = 0;
    bool closed = false;
};

struct Watcher::Delivery {
    std::shared_ptr<Watch> watch;
    StoredValue value;
};

Watcher::Watcher(const std::string &databasePath)
{
    m_db = Database::Open(databasePath, nullptr);
    if (!m_db)
        return;
    m_wakeFd.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_wakeFd) {
        m_db.reset();
        return;
    }
    // Watched before the starting point is read, so no later write is missed.
    if (!m_db->ChangeFile().empty()) {
        m_changeFd.Reset(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        // Watched by the descriptor's own name: a link planted at the lock file's
        // place is not followed.
        const io::UniqueFd lock(fs::OpenWithoutLinks(m_db->ChangeFile()));
        if (m_changeFd &&
            (!lock || ::inotify_add_watch(m_changeFd.Get(), ("/proc/self/fd/" + std::to_string(lock.Get())).c_str(),
                                          IN_MODIFY) < 0))
            m_changeFd.Reset();
    }
    m_lastSeq = m_db->LatestChange();
    m_dataVersion = m_db->DataVersion();
    m_thread = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
    m_threadId = m_thread.get_id();
    pthread_setname_np(m_thread.native_handle(), "registry-watch");
}

Watcher::~Watcher()
{
    {
        std::lock_guard lock(m_mutex);
        for (auto &w : m_watches)
            w->closed = true;
    }
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

Notification Watcher::Add(WatchTarget target, std::int64_t startSeq, StoredValue initial, ChangeCallback callback,
                          std::uintptr_t userData)
{
    auto watch = std::make_shared<Watch>();
    watch->id = NextId();
    watch->target = std::move(target);
    watch->startSeq = startSeq;
    watch->last = std::move(initial);
    watch->callback = std::move(callback);
    watch->userData = userData;
    std::lock_guard lock(m_mutex);
    m_watches.push_back(watch);
    return watch->id;
}

bool Watcher::Remove(Notification id)
{
    std::unique_lock lock(m_mutex);
    auto it = m_watches.begin();
    while (it != m_watches.end() && (*it)->id != id)
        ++it;
    if (it == m_watches.end())
        return false;
    (*it)->closed = true;
    m_watches.erase(it);
    if (std::this_thread::get_id() != m_threadId)
        m_idle.wait(lock, [&] { return m_running != id; });
    return true;
}

void Watcher::Kick()
{
    // Announced writes wake the thread through the change file already.
    if (!m_changeFd)
        Wake();
}

void Watcher::Wake()
{
    const std::uint64_t one = 1;
    m_wakeFd.WriteAll(&one, sizeof one);
}

void Watcher::Wait()
{
    pollfd fds[2] = {{m_wakeFd.Get(), POLLIN, 0}, {m_changeFd.Get(), POLLIN, 0}};
    const nfds_t count = m_changeFd ? 2 : 1;
    if (::poll(fds, count, m_changeFd ? -1 : kPollIntervalMs) <= 0)
        return;
    // Emptied before the file is read: a write committed after this point
    // wakes the thread again.
    std::uint64_t counter = 0;
    if (fds[0].revents & POLLIN)
        m_wakeFd.ReadUpTo(&counter, sizeof counter);
    if (count == 2 && (fds[1].revents & POLLIN)) {
        alignas(inotify_event) char events[4096];
        for (;;) {
            const ssize_t n = ::read(m_changeFd.Get(), events, sizeof events);
            if (n < 0 && errno != EINTR)
                break;
        }
    }
}

void Watcher::Run(std::stop_token stop)
{
    const std::stop_callback wakeOnStop(stop, [this] { Wake(); });
    std::vector<Delivery> deliveries;
    for (;;) {
        // Asleep until the registry changes: what the reads cached goes back
        // meanwhile (not where the thread looks every few milliseconds).
        if (m_changeFd)
            m_db->ReleaseMemory();
        Wait();
        if (stop.stop_requested())
            return;
        const std::int64_t version = m_db->DataVersion();
        if (version == m_dataVersion)
            continue;
        m_dataVersion = version;
        Collect(deliveries);
        Deliver(deliveries);
        deliveries.clear();
    }
}

void Watcher::Collect(std::vector<Delivery> &out)
{
    std::vector<ValueChange> changes;
    bool gap = false;
    if (!m_db->ChangesAfter(m_lastSeq, changes, gap))
        return;
    std::lock_guard lock(m_mutex);
    if (gap) {
        // Changes were pruned before we read them: report each watched value
        // that now differs from what its watch last reported.
        for (auto &w : m_watches) {
            StoredValue now;
            std::int64_t key = 0;
            if (m_db->FindPath(w->target.root, w->target.components, key) && !m_db->ReadValue(key, w->target.fold, now))
                continue;
            if (now != w->last) {
                w->last = now;
                out.push_back({w, std::move(now)});
            }
        }
        if (!changes.empty()) {
            m_lastSeq = changes.back().seq;
            for (auto &w : m_watches)
                w->startSeq = std::max(w->startSeq, m_lastSeq);
        }
        return;
    }
    for (const ValueChange &change : changes) {
        for (auto &w : m_watches) {
            if (change.seq <= w->startSeq || change.fold != w->target.fold || change.path != w->target.path)
                continue;
            w->last = change.value;
            out.push_back({w, change.value});
        }
        m_lastSeq = change.seq;
    }
}

void Watcher::Deliver(std::vector<Delivery> &deliveries)
{
    for (Delivery &d : deliveries) {
        {
            std::lock_guard lock(m_mutex);
            if (d.watch->closed)
                continue;
            m_running = d.watch->id;
        }
        try {
            const std::uint8_t *data = d.value.present && !d.value.data.empty() ? d.value.data.data() : nullptr;
            d.watch->callback(d.watch->id, d.watch->userData, data, data ? std::uint32_t(d.value.data.size()) : 0);
        } catch (...) {
            // A callback's failure must not end the notification thread.
        }
        {
            std::lock_guard lock(m_mutex);
            m_running = 0;
        }
        m_idle.notify_all();
    }
}

} // namespace platform::registry
