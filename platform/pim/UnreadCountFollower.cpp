#include "platform/pim/UnreadCountFollower.h"

#include "platform/debug/DebugOutput.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/pim/ChangeWatch.h"
#include "platform/pim/MessageDatabase.h"
#include "platform/pim/UnreadCounts.h"
#include "platform/text/Utf.h"

#include <sqlite3.h>

#include <string>

namespace platform::pim {

namespace {

void Trace(const std::string &text)
{
    debug::Write(text::FromUtf8("UnreadCountFollower: " + text + "\n"));
}

} // namespace

UnreadCountFollower::UnreadCountFollower() : m_worker([this](std::stop_token, int refused) { return Retry(refused); })
{
    const std::string root = fs::DeviceRoot();
    std::string error;
    sqlite3 *db = messagedb::Open(root, error);
    if (!db) {
        Trace("the message store's unread counts cannot be read: " + error);
        return;
    }
    // Made before the count: every commit after it is heard once the watch starts.
    auto watch = std::make_unique<ChangeWatch>(root + "/messages.db", "unread-counts", [this](sqlite3 *own) {
        if (Take(own))
            m_worker.Wake();
    });
    Take(db);
    sqlite3_close(db);
    // The first on the caller's thread: the device status is read right after. A
    // count the registry refused goes to the worker.
    if (!PublishTaken())
        m_worker.Wake();
    if (!watch->IsReady()) {
        Trace("the message store's changes cannot be followed");
        return;
    }
    m_watch = std::move(watch);
    m_watch->Start();
}

UnreadCountFollower::~UnreadCountFollower()
{
    // The watch first: it takes counts for the worker, which its own end stops.
    m_watch.reset();
}

bool UnreadCountFollower::Take(sqlite3 *db)
{
    Counts counts;
    if (!messagedb::CountUnread(db, counts.sms, counts.email)) {
        Trace("the message store's unread counts cannot be read");
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_taken = counts;
    return true;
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

bool UnreadCountFollower::Retry(int refused)
{
    if (!PublishTaken()) {
        if (refused == 0)
            Trace("the unread counts could not be published; trying again");
        return false;
    }
    if (refused > 0)
        Trace("the unread counts are published");
    return true;
}

} // namespace platform::pim
