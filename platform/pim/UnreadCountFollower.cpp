#include "platform/pim/UnreadCountFollower.h"

#include "platform/debug/DebugOutput.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/pim/ChangeWatch.h"
#include "platform/pim/MessageDatabase.h"
#include "platform/pim/UnreadCounts.h"
#include "platform/text/Utf.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

namespace platform::pim {

namespace {

// Between tries of a count the registry did not take (each try waits out the
// registry's own busy time-out first).
constexpr std::chrono::milliseconds kFirstPause{50};
constexpr std::chrono::milliseconds kLastPause{1000};

void Trace(const std::string &text)
{
    debug::Write(text::FromUtf8("UnreadCountFollower: " + text + "\n"));
}

} // namespace

UnreadCountFollower::UnreadCountFollower()
{
    const std::string root = fs::DeviceRoot();
    std::string error;
    sqlite3 *db = messagedb::Open(root, error);
    if (!db) {
        Trace("the message store's unread counts cannot be read: " + error);
        return;
    }
    // Made before the count: every commit after it is heard once the watch starts.
    auto watch =
        std::make_unique<ChangeWatch>(root + "/messages.db", "unread-counts", [this](sqlite3 *own) { Take(own); });
    Take(db);
    sqlite3_close(db);
    // The first on the caller's thread: the device status is read right after.
    PublishTaken();
    m_thread = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
    if (!watch->IsReady()) {
        Trace("the message store's changes cannot be followed");
        return;
    }
    m_watch = std::move(watch);
    m_watch->Start();
}

UnreadCountFollower::~UnreadCountFollower()
{
    // The watch first: it takes counts for the thread.
    m_watch.reset();
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void UnreadCountFollower::Take(sqlite3 *db)
{
    Counts counts;
    if (!messagedb::CountUnread(db, counts.sms, counts.email)) {
        Trace("the message store's unread counts cannot be read");
        return;
    }
    std::lock_guard lock(m_mutex);
    m_taken = counts;
    m_changed.notify_all();
}

bool UnreadCountFollower::Publish(const Counts &counts)
{
    // Only what the status lacks: the store's own publish has mostly landed already.
    const auto one = [](MessageKind kind, std::uint32_t count) {
        std::uint32_t shown = 0;
        return (GetUnread(kind, shown) && shown == count) || SetUnread(kind, count);
    };
    return one(MessageKind::Sms, counts.sms) && one(MessageKind::Email, counts.email);
}

bool UnreadCountFollower::PublishTaken()
{
    std::optional<Counts> counts;
    {
        std::lock_guard lock(m_mutex);
        counts = m_taken;
    }
    if (!counts)
        return true;
    if (!Publish(*counts))
        return false;
    std::lock_guard lock(m_mutex);
    // Counts taken meanwhile are written in their turn.
    if (m_taken == counts)
        m_taken.reset();
    return true;
}

void UnreadCountFollower::Run(std::stop_token stop)
{
    std::chrono::milliseconds pause = kFirstPause;
    bool failing = false;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait(lock, stop, [this] { return m_taken.has_value(); }))
                return;
        }
        if (PublishTaken()) {
            if (failing)
                Trace("the unread counts are published");
            failing = false;
            pause = kFirstPause;
            continue;
        }
        if (!failing)
            Trace("the unread counts could not be published; trying again");
        failing = true;
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, stop, pause, [] { return false; });
        if (stop.stop_requested())
            return;
        pause = std::min(pause * 2, kLastPause);
    }
}

} // namespace platform::pim
