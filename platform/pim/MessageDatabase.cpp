#include "platform/pim/MessageDatabase.h"

#include "platform/clock/LocalTime.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/HostFile.h"
#include "platform/pim/UnreadCounts.h"
#include "platform/pim/ChangeWatch.h"
#include "platform/pim/MessageSeed.h"
#include "platform/pim/SeedLines.h"
#include "platform/sql/PrivateStore.h"
#include "platform/text/Utf.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform::pim::messagedb {

namespace {

constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS stores (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, provider TEXT);"
    "CREATE TABLE IF NOT EXISTS folders (id INTEGER PRIMARY KEY AUTOINCREMENT, store INTEGER NOT NULL, role INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY AUTOINCREMENT, store INTEGER NOT NULL,"
    " folder INTEGER, class TEXT, sender TEXT, sender_address TEXT, subject TEXT, delivery INTEGER, size INTEGER,"
    " flags INTEGER NOT NULL DEFAULT 0, status INTEGER NOT NULL DEFAULT 0, mime BLOB, body BLOB, html BLOB,"
    " due INTEGER, queued INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS messages_folder ON messages(folder);"
    "CREATE TABLE IF NOT EXISTS recipients (message INTEGER NOT NULL, type INTEGER, name TEXT, addrtype TEXT, address TEXT);"
    "CREATE INDEX IF NOT EXISTS recipients_message ON recipients(message);"
    "CREATE TABLE IF NOT EXISTS changes (seq INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER, store INTEGER,"
    " entry INTEGER, parent INTEGER, old_entry INTEGER, old_parent INTEGER);"
    "CREATE TABLE IF NOT EXISTS events (seq INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT, detail TEXT);";

// Every session looks for sends that are due as it logs on: without this the look
// reads every message, bodies and all, of a long store for each page that opens it.
// Only messages on their way are in it.
constexpr char kDueIndex[] = "CREATE INDEX IF NOT EXISTS messages_due ON messages(due) WHERE due IS NOT NULL;";

// A list opening on a folder lists its messages newest first and its unread ones by
// sender; from this index alone both read a long folder without a row of its table
// (every row of it, texts and all, was read for each, a page of the file or more a
// message, before the first screen could be drawn).
constexpr char kListingIndex[] =
    "CREATE INDEX IF NOT EXISTS messages_listing ON messages(folder, queued, delivery, flags, sender_address);";

// Whether the file holds anything yet: one the first of several processes is still
// making holds nothing until its write commits. A store that holds tables is not
// seeded again, whatever it lacks.
bool HasTables(sqlite3 *db)
{
    Statement tables(db, "SELECT 1 FROM sqlite_master LIMIT 1");
    return tables.Step();
}

// The schema and, for a store that had none, its seed, in one write every
// process waits its turn for (BEGIN IMMEDIATE, under the busy time-out): another
// process opening the store meanwhile sees it whole or not at all, never a store
// with tables but no "SMS" store. `seeded` tells whether this one made it.
bool MakeWhole(sqlite3 *db, const std::string &root, bool &seeded)
{
    seeded = false;
    // A store that holds its tables is only brought up to date, which takes no
    // write lock when nothing is missing: opening never waits for another writer.
    if (HasTables(db))
        return CreateSchema(db);
    if (!Exec(db, "BEGIN IMMEDIATE;"))
        return false;
    // Another process may have made it while this one waited.
    const bool made = HasTables(db);
    if (!CreateSchema(db)) {
        Exec(db, "ROLLBACK;");
        return false;
    }
    if (!made) {
        // Content: a FIFO or a huge file there seeds nothing rather than waiting.
        std::string text;
        platform::fs::ReadWholeFile(root + "/messages.txt", kMaxSeedFileBytes, text);
        std::istringstream in(text);
        SeedMessageStore(db, in, root);
        // Seeding is not a change anyone watches.
        Exec(db, "DELETE FROM changes;");
    }
    if (!Exec(db, "COMMIT;")) {
        Exec(db, "ROLLBACK;");
        return false;
    }
    seeded = !made;
    return true;
}

} // namespace

EntryId MakeId(Kind kind, std::int64_t row)
{
    EntryId id{'T', 'R', std::uint8_t(kind), 0};
    for (int i = 0; i < 8; ++i)
        id.push_back(std::uint8_t(std::uint64_t(row) >> (8 * i)));
    return id;
}

std::int64_t ParseId(const EntryId &id, Kind kind)
{
    if (id.size() != 12 || id[0] != 'T' || id[1] != 'R' || id[2] != std::uint8_t(kind) || id[3] != 0)
        return 0;
    std::uint64_t row = 0;
    for (int i = 0; i < 8; ++i)
        row |= std::uint64_t(id[4 + std::size_t(i)]) << (8 * i);
    return std::int64_t(row) > 0 ? std::int64_t(row) : 0;
}

bool Exec(sqlite3 *db, const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool CreateSchema(sqlite3 *db)
{
    if (!Exec(db, kSchema))
        return false;
    // A store whose table lacks the column still opens: the look for due sends then
    // fails on its own, as every other query of a missing column does. So does one
    // that lacks a column of the listing's index: its lists read the table instead.
    Exec(db, kDueIndex);
    Exec(db, kListingIndex);
    return true;
}

sqlite3 *Open(std::string &error) { return Open(fs::DeviceRoot(), error); }

sqlite3 *Open(const std::string &root, std::string &error)
{
    platform::sql::PrivateStore store = platform::sql::OpenPrivateStore(root + "/messages.db");
    if (!store.db) {
        error = "cannot open the message store: " + store.error;
        return nullptr;
    }
    sqlite3 *db = store.db;
    bool seeded = false;
    if (!MakeWhole(db, root, seeded)) {
        error = std::string("cannot prepare the message store: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    if (seeded)
        PublishUnread(db);
    return db;
}

sqlite3 *OpenExisting(const std::string &root)
{
    // Not made: a root that went away is not made again.
    const platform::sql::StoreOptions existing{false, false, true, false};
    sqlite3 *db = platform::sql::OpenPrivateStore(root + "/messages.db", existing).db;
    if (!db)
        return nullptr;
    sqlite3_busy_timeout(db, 5000);
    return db;
}

Write::Write(sqlite3 *db) : m_db(db) { m_begun = Exec(db, "BEGIN IMMEDIATE;"); }

Write::~Write()
{
    if (m_begun && !m_done)
        Exec(m_db, "ROLLBACK;");
}

void Write::LogChange(std::uint32_t type, std::int64_t store, std::int64_t entry, std::int64_t parent,
                      std::int64_t oldEntry, std::int64_t oldParent)
{
    Statement s(m_db, "INSERT INTO changes (type, store, entry, parent, old_entry, old_parent) VALUES (?, ?, ?, ?, ?, ?)");
    s.Bind(1, std::int64_t(type)).Bind(2, store).Bind(3, entry).Bind(4, parent).Bind(5, oldEntry).Bind(6, oldParent).Run();
    // The log stays bounded; watchers read it within a fraction of a second of a
    // commit, so only changes of earlier writes are trimmed.
    const std::int64_t seq = sqlite3_last_insert_rowid(m_db);
    if (!m_firstChange)
        m_firstChange = seq;
    if (seq % 1024 == 0)
        Statement(m_db, "DELETE FROM changes WHERE seq <= ?").Bind(1, std::min(seq - 4096, m_firstChange - 1)).Run();
}

void Write::LogEvent(std::string_view kind, std::string_view detail)
{
    Statement s(m_db, "INSERT INTO events (kind, detail) VALUES (?, ?)");
    s.Bind(1, text::FromUtf8(kind)).Bind(2, text::FromUtf8(detail)).Run();
}

bool Write::Commit(bool ok, Unread unread)
{
    m_done = true;
    if (!m_begun)
        return false;
    if (!ok || !Exec(m_db, "COMMIT;")) {
        Exec(m_db, "ROLLBACK;");
        return false;
    }
    if (unread == Unread::Publish)
        PublishUnread(m_db);
    ChangeWatch::Announce(sqlite3_db_filename(m_db, "main"));
    return true;
}

std::int64_t FolderOf(sqlite3 *db, std::int64_t store, FolderRole role)
{
    Statement s(db, "SELECT id FROM folders WHERE store = ? AND role = ? ORDER BY id LIMIT 1");
    s.Bind(1, store).Bind(2, std::int64_t(role));
    return s.Step() ? s.Int(0) : 0;
}

namespace {

// One send's move inside a write; false when the write failed. A send that is no
// longer on its way (another connection delivered or deleted it) is left alone.
bool MoveToSent(sqlite3 *db, Write &write, std::int64_t message, std::int64_t now, bool &moved)
{
    moved = false;
    Statement current(db, "SELECT folder, store FROM messages WHERE id = ? AND due IS NOT NULL");
    current.Bind(1, message);
    if (!current.Step())
        return true;
    const std::int64_t from = current.Int(0);
    const std::int64_t store = current.Int(1);
    const std::int64_t sent = FolderOf(db, store, FolderRole::Sent);
    Statement move(db, "UPDATE messages SET folder = ?, due = NULL, flags = ((flags & ~8) | 1), delivery = ? WHERE id = ?");
    if (!move.Bind(1, sent).Bind(2, now).Bind(3, message).Run())
        return false;
    write.LogChange(fnevObjectMoved, store, message, sent, message, from);
    write.LogEvent("sent", std::to_string(message));
    moved = true;
    return true;
}

} // namespace

bool DeliverDueSends(sqlite3 *db)
{
    const std::int64_t now = std::int64_t(clock::GetSystemTimeAsFileTime());
    std::vector<std::int64_t> due;
    {
        Statement s(db, "SELECT id FROM messages WHERE due IS NOT NULL AND due <= ? LIMIT 100");
        s.Bind(1, now);
        while (s.Step())
            due.push_back(s.Int(0));
    }
    if (due.empty())
        return false;
    Write write(db);
    bool ok = write.Begun();
    bool any = false;
    for (const std::int64_t message : due) {
        bool moved = false;
        ok = ok && MoveToSent(db, write, message, now, moved);
        any = any || moved;
    }
    // Sent items hold no unread messages.
    return write.Commit(ok && any, Write::Unread::Unchanged);
}

bool DeliverSend(sqlite3 *db, std::int64_t message)
{
    Write write(db);
    bool moved = false;
    const bool ok = write.Begun() && MoveToSent(db, write, message, std::int64_t(clock::GetSystemTimeAsFileTime()), moved);
    return write.Commit(ok && moved, Write::Unread::Unchanged);
}

bool CountUnread(sqlite3 *db, std::uint32_t &sms, std::uint32_t &email)
{
    Statement s(db, "SELECT coalesce(sum(CASE WHEN st.name = 'SMS' THEN 1 ELSE 0 END), 0),"
                    " coalesce(sum(CASE WHEN st.name = 'SMS' THEN 0 ELSE 1 END), 0)"
                    " FROM messages m JOIN folders f ON f.id = m.folder JOIN stores st ON st.id = m.store"
                    " WHERE f.role = 1 AND (m.flags & 1) = 0 AND m.queued = 0");
    if (!s.Step())
        return false;
    sms = std::uint32_t(s.Int(0));
    email = std::uint32_t(s.Int(1));
    return true;
}

void PublishUnread(sqlite3 *db)
{
    std::uint32_t sms = 0;
    std::uint32_t email = 0;
    if (!CountUnread(db, sms, email))
        return;
    // A registry that refused one count (busy past its time-out) would keep the
    // writer waiting as long again for the other; the shell's follower writes both.
    if (SetUnread(MessageKind::Sms, sms))
        SetUnread(MessageKind::Email, email);
}

} // namespace platform::pim::messagedb
