#pragma once
// The SQLite file behind the message store: opening (made private, with its
// schema and seed), entry identifiers, the change log that notifications are
// read from, and the emulated network's due sends. Internal to the store.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pim/MessageDevice.h"
#include "platform/pim/MessageTypes.h"
#include "platform/sql/PreparedStatement.h"

struct sqlite3;

namespace platform::pim::messagedb {

enum class Kind : std::uint8_t { Store = 'S', Folder = 'F', Message = 'M' };
enum class FolderRole : int { Inbox = 1, Sent = 2, Outgoing = 3, Drafts = 4 };

EntryId MakeId(Kind kind, std::int64_t row);
// The row of an identifier of that kind; 0 when it is not one.
std::int64_t ParseId(const EntryId &id, Kind kind);

// A connection to the current device root's store; null with a message.
sqlite3 *Open(std::string &error);
// The same for the store of that device root.
sqlite3 *Open(const std::string &root, std::string &error);
// A connection to the store of that device root when it has one; null otherwise.
// Nothing is made or seeded.
sqlite3 *OpenExisting(const std::string &root);

using Statement = sql::PreparedStatement;

bool Exec(sqlite3 *db, const char *sql);
// The store's tables, made when missing.
bool CreateSchema(sqlite3 *db);

// A write in one transaction, logged as changes and announced to watchers in
// every process (ChangeWatch).
class Write {
public:
    explicit Write(sqlite3 *db);
    ~Write();
    bool Begun() const { return m_begun; }
    void LogChange(std::uint32_t type, std::int64_t store, std::int64_t entry, std::int64_t parent,
                   std::int64_t oldEntry = 0, std::int64_t oldParent = 0);
    void LogEvent(std::string_view kind, std::string_view detail);
    // False (and rolled back) when any step failed. A write that cannot change
    // what is unread leaves the device status alone.
    enum class Unread { Publish, Unchanged };
    bool Commit(bool ok, Unread unread = Unread::Publish);

private:
    sqlite3 *m_db;
    bool m_begun = false;
    bool m_done = false;
    // The first change this write logged: the log's trim never reaches it, so a
    // write of many changes reaches its watchers whole.
    std::int64_t m_firstChange = 0;
};

// Sends past their time move from outgoing to sent items; true when any moved.
bool DeliverDueSends(sqlite3 *db);
// That send moves from outgoing to sent items now, if it is still on its way;
// true when it moved.
bool DeliverSend(sqlite3 *db, std::int64_t message);
// Unread messages in the receive folders: the SMS store's, and every other store's.
bool CountUnread(sqlite3 *db, std::uint32_t &sms, std::uint32_t &email);
// Publishes the unread counts to the device status.
void PublishUnread(sqlite3 *db);

// Stores a new message (no change is logged); its row, 0 when refused.
std::int64_t InsertMessage(sqlite3 *db, const IncomingMessage &message, std::int64_t store, std::int64_t folder,
                           bool queued);
std::int64_t StoreByName(sqlite3 *db, std::u16string_view name);

std::int64_t FolderOf(sqlite3 *db, std::int64_t store, FolderRole role);

} // namespace platform::pim::messagedb
