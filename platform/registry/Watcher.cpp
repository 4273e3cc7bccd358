#include "platform/registry/Watcher.h"

#include <atomic>
#include <chrono>

namespace platform::registry {
namespace {

// Other processes' writes are seen within one poll interval.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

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
    m_lastSeq = m_db->LatestChange();
    m_dataVersion = m_db->DataVersion();
    m_thread = std::thread([this] { Run(); });
    m_threadId = m_thread.get_id();
}

Watcher::~Watcher()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        for (auto &w : m_watches)
            w->closed = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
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
    {
        std::lock_guard lock(m_mutex);
        m_kicked = true;
    }
    m_wake.notify_all();
}

void Watcher::Run()
{
    std::vector<Delivery> deliveries;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, kPollInterval, [&] { return m_stop || m_kicked; });
            if (m_stop)
                return;
            m_kicked = false;
        }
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
            if (d.watch->closed || m_stop)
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
