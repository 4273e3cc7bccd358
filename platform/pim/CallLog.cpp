/*
 * Stores calls in a SQLite file and reads them back through a handle holding the row ids found at
 * open. A handle keeps its own connection and one prepared read until PhoneCloseCallLog; the add
 * and delete functions open a connection for the one call. Open makes and seeds the file on first
 * use, whichever function comes first. Seeking sets the handle's position and reading advances it.
 * Successful adds and deletes announce the file's path to its watchers; reading and seeding do
 * not.
 */
#include "platform/pim/CallLog.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/fs/FileLock.h"
#include "platform/fs/HostFile.h"
#include "platform/pim/CallLogSeed.h"
#include "platform/pim/ChangeWatch.h"
#include "platform/pim/SeedLines.h"
#include "platform/sql/PreparedStatement.h"
#include "platform/sql/PrivateStore.h"
#include "platform/text/Utf.h"

#include <sqlite3.h>

#include <unistd.h>

#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace platform::pim {

// Only the ids are a snapshot. An entry's fields are read when asked for, so a row deleted
// meanwhile keeps its position but cannot be read. There is no lock: a handle must not be used by
// two threads at once.
struct CallLogHandle__ {
    std::vector<std::int64_t> ids;  // the snapshot, most recent first
    std::size_t position = 0;
    sqlite3 *db = nullptr;
    std::optional<sql::PreparedStatement> read;  // prepared once per open log
};

namespace {

constexpr int kBusyTimeoutMs = 5000;

using sql::PreparedStatement;

// Absent text is stored as NULL and empty text as empty, a difference ColumnText preserves.
void BindText(PreparedStatement &s, int index, const std::optional<std::u16string> &text)
{
    if (text)
        s.Bind(index, std::u16string_view(*text));
    else
        s.BindNull(index);
}

std::optional<std::u16string> ColumnText(const PreparedStatement &s, int column)
{
    if (s.IsNull(column))
        return std::nullopt;
    return std::u16string(s.Text(column));
}

bool Insert(sqlite3 *db, const CallLogRecord &r)
{
    PreparedStatement s(db, "INSERT INTO calls(start, finish, direction, flags, cidt, number, name, nametype, note)"
                            " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    s.Bind(1, std::int64_t(r.startTime)).Bind(2, std::int64_t(r.endTime)).Bind(3, r.direction);
    s.Bind(4, r.flags).Bind(5, r.callerIdType);
    BindText(s, 6, r.number);
    BindText(s, 7, r.name);
    BindText(s, 8, r.nameType);
    BindText(s, 9, r.note);
    return s.Run();
}

// A missing or refused seed file is no error: the log starts empty and, once the version is
// committed, is not seeded later.
void Seed(sqlite3 *db, const std::string &path)
{
    // Content: a FIFO or a huge file there is refused, not waited on.
    std::string text;
    if (platform::fs::ReadWholeFile(path, kMaxSeedFileBytes, text) != platform::fs::FileRefusal::None)
        return;
    std::istringstream in(text);
    ReadCallLogSeed(in, [db](const CallLogRecord &r) { return Insert(db, r); });
}

void Close(sqlite3 *db)
{
    if (db)
        sqlite3_close(db);
}

using Connection = std::unique_ptr<sqlite3, decltype(&Close)>;

// -1 when it cannot be read.
int UserVersion(sqlite3 *db)
{
    PreparedStatement s(db, "PRAGMA user_version");
    return s.Step() ? int(s.Int(0)) : -1;
}

std::string Path() { return fs::DeviceRoot() + "/calllog.db"; }

// A committed change wakes the log's watchers.
bool Announced(bool changed)
{
    // Callers pass the result of a statement run outside a transaction, so SQLite has already
    // committed it and a woken watcher can read the change.
    if (changed)
        ChangeWatch::Announce(Path());
    return changed;
}

Connection Open()
{
    const std::string root = fs::DeviceRoot();
    const std::string path = Path();
    // Created by us so that the file (and the -wal and -shm files that copy its
    // mode) is private to the user; a link or a FIFO planted there is refused,
    // neither followed nor waited on.
    sqlite3 *handle = platform::sql::OpenPrivateStore(path, platform::sql::StoreOptions{true, false, false, false}).db;
    if (!handle)
        return Connection(nullptr, &Close);
    Connection db(handle, &Close);
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    // Must come before BEGIN, as SQLite cannot change to WAL inside a transaction. With WAL,
    // readers go on while another process writes.
    if (sqlite3_exec(handle, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Connection(nullptr, &Close);
    if (UserVersion(handle) > 0)
        return db;
    // A new log: made and seeded once, under the write lock so that two
    // processes opening it together seed it once.
    if (sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Connection(nullptr, &Close);
    // Read again under the lock: if two processes both saw 0, the first seeds and sets 1; the
    // second waits up to 5000 ms for the lock, then reads 1 and commits without changes.
    const int version = UserVersion(handle);
    bool ok = version >= 0;
    if (ok && version == 0) {
        // The version is set in the same transaction as the table and the seed, so a rollback or a
        // crash leaves it at 0 and the next open starts over.
        ok = sqlite3_exec(handle,
                          "CREATE TABLE IF NOT EXISTS calls(id INTEGER PRIMARY KEY, start INTEGER NOT NULL,"
                          " finish INTEGER NOT NULL, direction INTEGER NOT NULL, flags INTEGER NOT NULL,"
                          " cidt INTEGER NOT NULL, number TEXT, name TEXT, nametype TEXT, note TEXT);"
                          "CREATE INDEX IF NOT EXISTS calls_by_start ON calls(start DESC, id DESC);"
                          "PRAGMA user_version=1",
                          nullptr, nullptr, nullptr) == SQLITE_OK;
        if (ok)
            Seed(handle, root + "/calllog.txt");
    }
    if (sqlite3_exec(handle, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK || !ok)
        return Connection(nullptr, &Close);
    return db;
}

} // namespace

HRESULT PhoneOpenCallLog(HCALLLOG *log)
{
    if (!log)
        return E_INVALIDARG;
    *log = nullptr;
    Connection db = Open();
    if (!db)
        return E_FAIL;
    // Declared after db, so on an early return the handle and its statement are destroyed before
    // the connection closes.
    auto handle = std::make_unique<CallLogHandle__>();
    {
        PreparedStatement s(db.get(), "SELECT id FROM calls ORDER BY start DESC, id DESC");
        while (s.Step())
            handle->ids.push_back(s.Int(0));
        if (s.Failed())
            return E_FAIL;
    }
    handle->read.emplace(db.get(), "SELECT start, finish, direction, flags, cidt, number, name, nametype, note"
                                   " FROM calls WHERE id=?1");
    if (!*handle->read)
        return E_FAIL;
    // Ownership passes to the handle once no later step can fail; PhoneCloseCallLog then closes
    // the connection.
    handle->db = db.release();
    *log = handle.release();
    return S_OK;
}

HRESULT PhoneSeekCallLog(HCALLLOG log, std::uint32_t seek, std::uint32_t position, std::uint32_t *index)
{
    if (!log)
        return E_INVALIDARG;
    // With 5 entries, position 0 from the end gives 4 and position 4 gives 0; position 5 is
    // refused before the unsigned subtraction could wrap. On failure the current position stays.
    const std::size_t count = log->ids.size();
    std::size_t target;
    if (seek == CALLLOGSEEK_BEGINNING)
        target = position;
    else if (seek == CALLLOGSEEK_END && position < count)
        target = count - 1 - position;
    else
        return E_FAIL;
    if (target >= count)
        return E_FAIL;
    log->position = target;
    if (index)
        *index = std::uint32_t(target);
    return S_OK;
}

HRESULT PhoneGetCallLogEntry(HCALLLOG log, CallLogRecord *record)
{
    if (!log || !record)
        return E_INVALIDARG;
    if (log->position >= log->ids.size())
        return E_FAIL;
    PreparedStatement &read = *log->read;
    // SQLite refuses new bindings on a statement that was stepped and not reset.
    read.Reset();
    if (!read.Bind(1, log->ids[log->position]).Step())
        return E_FAIL;  // deleted since the log was opened
    record->startTime = std::uint64_t(read.Int(0));
    record->endTime = std::uint64_t(read.Int(1));
    record->direction = std::uint32_t(read.Int(2));
    record->flags = std::uint32_t(read.Int(3));
    record->callerIdType = std::uint32_t(read.Int(4));
    record->number = ColumnText(read, 5);
    record->name = ColumnText(read, 6);
    record->nameType = ColumnText(read, 7);
    record->note = ColumnText(read, 8);
    // Moves on only after a successful read, so repeated calls walk from recent to old; a deleted
    // entry is passed by seeking.
    ++log->position;
    return S_OK;
}

HRESULT PhoneCloseCallLog(HCALLLOG log)
{
    if (!log)
        return E_INVALIDARG;
    // The statement goes first: sqlite3_close refuses a connection that still has an unfinalised
    // one.
    log->read.reset();
    Close(log->db);
    delete log;
    return S_OK;
}

bool DeleteCallLogRecord(std::uint64_t startTime, std::uint64_t endTime)
{
    Connection db = Open();
    if (!db)
        return false;
    // Among rows with identical times only the largest id goes: of ids 4 and 9, 9 is deleted and 4
    // stays.
    PreparedStatement s(db.get(), "DELETE FROM calls WHERE id = (SELECT id FROM calls WHERE start=?1 AND finish=?2"
                                  " ORDER BY start DESC, id DESC LIMIT 1)");
    s.Bind(1, std::int64_t(startTime)).Bind(2, std::int64_t(endTime));
    // A delete that matches nothing is no SQL error, so the change count decides: 0 gives false
    // and wakes nobody.
    return Announced(s.Run() && sqlite3_changes(db.get()) == 1);
}

bool DeleteAllCallLogRecords()
{
    Connection db = Open();
    // Clearing an already empty log also returns true and wakes the watchers.
    return db && Announced(sqlite3_exec(db.get(), "DELETE FROM calls", nullptr, nullptr, nullptr) == SQLITE_OK);
}

bool AddCallLogRecord(const CallLogRecord &record)
{
    Connection db = Open();
    return db && Announced(Insert(db.get(), record));
}

std::string CallLogFile()
{
    // Opened for its effect of making the file; the connection closes again as the function
    // returns.
    return Open() ? Path() : std::string();
}

} // namespace platform::pim
