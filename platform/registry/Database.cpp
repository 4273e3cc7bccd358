/*
 * Keeps registry keys, values and a log of recent value changes in one SQLite file that several
 * processes share. Keys form a tree through their parent ids, and names are looked up in folded
 * form. A write takes the shared lock, then an immediate transaction, and stores a changed value
 * together with its log row, so a reader never sees one without the other. Opening creates and
 * seeds a new store before it prepares the statements that the later lookups and writes share;
 * reads through those statements reset them when done.
 */
#include "platform/registry/Database.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <sqlite3.h>

#include "platform/debug/DebugOutput.h"
#include "platform/registry/NameFold.h"
#include "platform/registry/SeedFile.h"
#include "platform/registry/WriteLock.h"
#include "platform/sql/PreparedStatement.h"
#include "platform/sql/PrivateStore.h"
#include "platform/text/Utf.h"

namespace platform::registry {
namespace {

// Enough for any watcher that keeps up with the writes; one that falls
// further behind compares its values instead (see ChangesAfter).
constexpr std::int64_t kKeptChanges = 4096;
constexpr int kBusyTimeoutMs = 10000;

// AUTOINCREMENT keeps a pruned change's number from being used again, so a watcher can hold a
// number as its place in the log. The two roots have fixed ids under parent 0, and a path walk
// starts from such an id.
const char kSchema[] =
    "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL,"
    " fold TEXT NOT NULL, UNIQUE(parent, fold));"
    "CREATE TABLE vals(key INTEGER NOT NULL, fold TEXT NOT NULL, name TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, fold)) WITHOUT ROWID;"
    "CREATE TABLE changes(seq INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL,"
    " fold TEXT NOT NULL, present INTEGER NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL);"
    "INSERT INTO keys VALUES(1, 0, 'HKEY_CURRENT_USER', 'hkey_current_user');"
    "INSERT INTO keys VALUES(2, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine');";

// Serialises the opens of this process. The store's door never opens a file that
// is there already (closing any descriptor of a file drops every POSIX lock this
// process holds on it, SQLite's included, and then another process that closes
// its last connection deletes the -wal and -shm files under ours); a new file, which
// no connection can be on yet, is made under this lock.
std::mutex g_openMutex;

// Said once per store and reason: a refused store is met at every registry call.
void SayRefused(const std::string &path, const std::string &error)
{
    static std::mutex mutex;
    static std::string said;
    const std::string line = "Registry: cannot open " + path + ": " + error + "\n";
    std::lock_guard lock(mutex);
    if (line == said)
        return;
    said = line;
    platform::debug::Write(platform::text::FromUtf8(line));
}

bool IsBusy(int code)
{
    // Extended codes carry the plain code in their low byte: 517 (SQLITE_BUSY_SNAPSHOT) becomes 5
    // (SQLITE_BUSY).
    code &= 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_SCHEMA;
}

} // namespace

// A write transaction's scope: the shared lock, queued fairly, and the
// generation odd for as long as the write may be under way.
class Database::WriteScope {
public:
    explicit WriteScope(WriteLock *lock) : m_scope(lock), m_lock(lock)
    {
        if (m_lock)
            m_lock->BeginWrite();
    }
    // Runs before m_scope is destroyed, so the generation is closed and the news given while the
    // lock is still held. It also runs after a write that failed or changed nothing.
    ~WriteScope()
    {
        if (m_lock) {
            m_lock->EndWrite();
            m_lock->Announce();
        }
    }
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

private:
    // Declared first, so the lock is taken before BeginWrite and released last. Without a shared
    // lock, SQLite's own locking still keeps writers apart.
    WriteLockScope m_scope;
    WriteLock *m_lock;
};

Database::Database(sqlite3 *db) : m_db(db) {}

Database::~Database()
{
    // The statements must go before the connection: sqlite3_close refuses to close one that still
    // has unfinalised statements, and the members would otherwise outlive this body.
    m_findKey.reset();
    m_insertKey.reset();
    m_readValue.reset();
    m_writeValue.reset();
    m_deleteValue.reset();
    m_logChange.reset();
    m_pruneChanges.reset();
    m_latestChange.reset();
    m_changesAfter.reset();
    m_oldestChange.reset();
    m_dataVersion.reset();
    sqlite3_close(m_db);
}

std::unique_ptr<Database> Database::Open(const std::string &path, const std::vector<SeedEntry> *seed)
{
    // Creating the file and its schema happens under the write lock, so racing
    // processes open one after the other; a reader that still holds the new file
    // (a watcher) can make switching it to WAL busy for a moment, so busy opens
    // are tried again until the busy timeout.
    const std::string lockPath = path + ".lock";
    std::unique_ptr<WriteLock> lock = WriteLock::Open(lockPath);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    std::minstd_rand jitter(std::random_device{}());
    for (int attempt = 0;; ++attempt) {
        bool busy = false;
        {
            WriteLockScope scope(lock.get());
            const std::lock_guard opening(g_openMutex);
            if (std::unique_ptr<Database> db = TryOpen(path, seed, busy)) {
                if (lock)
                    db->m_changeFile = lockPath;
                // Only the ownership moves. The WriteLock stays at its address, so the scope above
                // can still release it when the block ends.
                db->m_lock = std::move(lock);
                return db;
            }
        }
        if (!busy || std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        // The random pause keeps racing processes from retrying in step. Its ceiling doubles up to
        // 32: the first retry waits 1 ms, the fourth 1 to 8 ms, and from the sixth on 1 to 32 ms.
        const int ceiling = 1 << std::min(attempt, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + int(jitter() % unsigned(ceiling))));
    }
}

std::unique_ptr<Database> Database::TryOpen(const std::string &path, const std::vector<SeedEntry> *seed, bool &busy)
{
    busy = false;
    const sql::PrivateStore store = sql::OpenPrivateStore(path, sql::StoreOptions{true, false, false, false});
    if (!store.db) {
        busy = IsBusy(store.code);
        if (!busy)
            SayRefused(path, store.error);
        return nullptr;
    }
    sqlite3 *handle = store.db;
    // Owned from here on, so each early return below closes the connection.
    std::unique_ptr<Database> db(new Database(handle));
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    // WAL lets readers go on while one process writes; FULL syncs the log at each commit. The
    // schema has to be there before the statements below, which SQLite compiles against its
    // tables.
    if (!db->Execute("PRAGMA journal_mode=WAL") || !db->Execute("PRAGMA synchronous=FULL") ||
        !db->CreateSchema(seed)) {
        busy = IsBusy(db->m_lastError);
        return nullptr;
    }

    sqlite3 *h = db->m_db;
    db->m_findKey = std::make_unique<sql::PreparedStatement>(h, "SELECT id FROM keys WHERE parent=?1 AND fold=?2");
    db->m_insertKey = std::make_unique<sql::PreparedStatement>(h, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
    db->m_readValue = std::make_unique<sql::PreparedStatement>(h, "SELECT type, data FROM vals WHERE key=?1 AND fold=?2");
    // The update leaves the name column alone, so a value keeps the spelling it was first written
    // with.
    db->m_writeValue = std::make_unique<sql::PreparedStatement>(
        h, "INSERT INTO vals(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
           " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data");
    db->m_deleteValue = std::make_unique<sql::PreparedStatement>(h, "DELETE FROM vals WHERE key=?1 AND fold=?2");
    db->m_logChange = std::make_unique<sql::PreparedStatement>(
        h, "INSERT INTO changes(path, fold, present, type, data) VALUES(?1, ?2, ?3, ?4, ?5)");
    db->m_pruneChanges = std::make_unique<sql::PreparedStatement>(h, "DELETE FROM changes WHERE seq <= ?1");
    // sqlite_sequence remembers the last number given out, whatever has been pruned from the log.
    db->m_latestChange =
        std::make_unique<sql::PreparedStatement>(h, "SELECT seq FROM sqlite_sequence WHERE name='changes'");
    db->m_changesAfter = std::make_unique<sql::PreparedStatement>(
        h, "SELECT seq, path, fold, present, type, data FROM changes WHERE seq > ?1 ORDER BY seq");
    db->m_oldestChange = std::make_unique<sql::PreparedStatement>(h, "SELECT min(seq) FROM changes");
    db->m_dataVersion = std::make_unique<sql::PreparedStatement>(h, "PRAGMA data_version");
    for (auto *s : {db->m_findKey.get(), db->m_insertKey.get(), db->m_readValue.get(), db->m_writeValue.get(),
                    db->m_deleteValue.get(), db->m_logChange.get(), db->m_pruneChanges.get(),
                    db->m_latestChange.get(), db->m_changesAfter.get(), db->m_oldestChange.get(),
                    db->m_dataVersion.get()})
        if (!*s) {
            busy = IsBusy(s->ErrorCode());
            return nullptr;
        }
    return db;
}

bool Database::Execute(const char *sql)
{
    // Only a failure is recorded; a later success does not clear it.
    const int result = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        m_lastError = result;
    return result == SQLITE_OK;
}

void Database::ReleaseMemory()
{
    sqlite3_db_release_memory(m_db);
}

std::size_t Database::CachedBytes() const
{
    int used = 0, highest = 0;
    sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return std::size_t(std::max(used, 0));
}

std::uint64_t Database::Generation() const
{
    // Without a shared lock the answer stays at 1, an odd number as during a write, so it never
    // suggests a settled state.
    return m_lock ? m_lock->Generation() : 1;
}

bool Database::CreateSchema(const std::vector<SeedEntry> *seed)
{
    // The write lock is taken before the probe, so two openers cannot both find the tables missing
    // and create them.
    if (!Execute("BEGIN IMMEDIATE"))
        return false;
    bool ok = true;
    bool exists = false;
    {
        sql::PreparedStatement probe(m_db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='keys'");
        exists = probe.Step();
        ok = !probe.Failed();
    }
    // Only a new store is seeded; an existing one keeps its values. Tables and seed share the
    // transaction, so a failure part-way leaves neither behind and a later open starts afresh.
    if (ok && !exists) {
        ok = Execute(kSchema);
        if (ok && seed)
            ok = WriteSeed(*seed);
    }
    if (ok && Execute("COMMIT"))
        return true;
    // The failure, not the rollback's, says whether to try again.
    const int failure = m_lastError;
    Execute("ROLLBACK");
    m_lastError = failure;
    return false;
}

// Runs inside CreateSchema's transaction and prepares its own statements, as the shared ones do
// not exist yet. Nothing goes into the change log. In a new store, a first entry with two path
// parts under root 1 gets keys 3 (parent 1) and 4 (parent 3).
bool Database::WriteSeed(const std::vector<SeedEntry> &seed)
{
    sql::PreparedStatement find(m_db, "SELECT id FROM keys WHERE parent=?1 AND fold=?2");
    sql::PreparedStatement insertKey(m_db, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
    sql::PreparedStatement write(m_db, "INSERT OR REPLACE INTO vals(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5)");
    for (const SeedEntry &entry : seed) {
        std::int64_t id = entry.root;
        for (std::u16string_view part : SplitKeyPath(entry.path)) {
            const std::string fold = FoldName(part);
            find.Bind(1, id).Bind(2, fold);
            if (find.Step()) {
                id = find.Int(0);
                find.Reset();
                continue;
            }
            // Step answers false both for no row and for an error, so the error is asked for
            // before the reset.
            const bool failed = find.Failed();
            find.Reset();
            if (failed || !insertKey.Bind(1, id).Bind(2, text::ToUtf8(part)).Bind(3, fold).Run())
                return false;
            id = sqlite3_last_insert_rowid(m_db);
        }
        // An entry without a value only makes sure that its key exists.
        if (!entry.hasValue)
            continue;
        // When the seed names a value twice, the later entry replaces the whole row, the name's
        // spelling included.
        write.Bind(1, id).Bind(2, FoldName(entry.name)).Bind(3, text::ToUtf8(entry.name)).Bind(4, entry.type);
        write.BindBlob(5, entry.data.data(), std::uint32_t(entry.data.size()));
        if (!write.Run())
            return false;
    }
    return true;
}

// Writes id only when the key is found. The parent is passed by value, so callers may give the
// same variable for both.
bool Database::ChildKey(std::int64_t parent, std::string_view fold, std::int64_t &id)
{
    m_findKey->Bind(1, parent).Bind(2, fold);
    const bool found = m_findKey->Step();
    if (found)
        id = m_findKey->Int(0);
    m_findKey->Reset();
    return found;
}

// An empty path answers the start key itself; id is left as it was unless the whole path is found.
bool Database::FindPath(std::int64_t start, const std::vector<std::string> &folded, std::int64_t &id)
{
    std::int64_t current = start;
    for (const std::string &part : folded)
        if (!ChildKey(current, part, current))
            return false;
    id = current;
    return true;
}

bool Database::CreatePath(std::int64_t start, const std::vector<std::u16string_view> &names, std::int64_t &id,
                          bool *created)
{
    if (created)
        *created = false;
    const WriteScope write(m_lock.get());
    if (!Execute("BEGIN IMMEDIATE"))
        return false;
    std::int64_t current = start;
    for (std::u16string_view part : names) {
        const std::string fold = FoldName(part);
        // The transaction already holds the write lock, so no other writer can add this key
        // between the lookup and the insert.
        if (ChildKey(current, fold, current))
            continue;
        if (!m_insertKey->Bind(1, current).Bind(2, text::ToUtf8(part)).Bind(3, fold).Run()) {
            Execute("ROLLBACK");
            return false;
        }
        current = sqlite3_last_insert_rowid(m_db);
        if (created)
            *created = true;
    }
    // A commit that fails can leave the transaction open, and the next BEGIN on this connection
    // would then fail.
    if (!Execute("COMMIT")) {
        Execute("ROLLBACK");
        return false;
    }
    id = current;
    return true;
}

// A missing value is a successful read with present false; the false answer is for a failed read.
bool Database::ReadValue(std::int64_t key, std::string_view fold, StoredValue &out)
{
    m_readValue->Bind(1, key).Bind(2, fold);
    out.present = m_readValue->Step();
    if (out.present) {
        out.type = std::uint32_t(m_readValue->Int(0));
        const std::string_view data = m_readValue->Blob(1);
        // Copied before the reset, which ends the life of the column's memory.
        out.data.assign(data.begin(), data.end());
    } else {
        out.type = 0;
        out.data.clear();
    }
    const bool ok = !m_readValue->Failed();
    m_readValue->Reset();
    return ok;
}

// Call inside the transaction that changes the value, so both are kept or dropped together.
bool Database::LogChange(std::string_view path, std::string_view fold, const StoredValue &value)
{
    m_logChange->Bind(1, path).Bind(2, fold).Bind(3, value.present ? 1 : 0).Bind(4, value.type);
    m_logChange->BindBlob(5, value.data.data(), std::uint32_t(value.data.size()));
    if (!m_logChange->Run())
        return false;
    // After change 5000 the rows up to 904 go, which leaves 905 to 5000, the newest 4096.
    return m_pruneChanges->Bind(1, sqlite3_last_insert_rowid(m_db) - kKeptChanges).Run();
}

bool Database::WriteValue(std::int64_t key, std::string_view path, std::string_view name, std::string_view fold,
                          std::uint32_t type, const std::uint8_t *data, std::uint32_t size)
{
    const WriteScope write(m_lock.get());
    if (!Execute("BEGIN IMMEDIATE"))
        return false;
    StoredValue old;
    bool ok = ReadValue(key, fold, old);
    // An equal value is neither rewritten nor logged, so watchers see no change. The comparison
    // holds until the commit because the read is made under the write lock. With size 0 the data
    // pointer is not read here.
    const bool same = ok && old.present && old.type == type && old.data.size() == size &&
                      (size == 0 || std::equal(data, data + size, old.data.begin()));
    if (ok && !same) {
        m_writeValue->Bind(1, key).Bind(2, fold).Bind(3, name).Bind(4, type).BindBlob(5, data, size);
        ok = m_writeValue->Run();
        if (ok) {
            StoredValue now{true, type, std::vector<std::uint8_t>(data, data + size)};
            ok = LogChange(path, fold, now);
        }
    }
    if (ok && Execute("COMMIT"))
        return true;
    Execute("ROLLBACK");
    return false;
}

bool Database::DeleteValue(std::int64_t key, std::string_view path, std::string_view fold, bool &existed)
{
    existed = false;
    const WriteScope write(m_lock.get());
    if (!Execute("BEGIN IMMEDIATE"))
        return false;
    bool ok = m_deleteValue->Bind(1, key).Bind(2, fold).Run();
    // Deleting a value that is not there succeeds, with existed false and no log row.
    if (ok && sqlite3_changes(m_db) > 0) {
        existed = true;
        ok = LogChange(path, fold, StoredValue{});
    }
    if (ok && Execute("COMMIT"))
        return true;
    Execute("ROLLBACK");
    // The rollback has put the value back.
    existed = false;
    return false;
}

bool Database::KeyName(std::int64_t parent, std::uint32_t index, std::string &name)
{
    // The index counts in folded-name order, and each call is a query of its own: a key added
    // between two calls can shift the ones after it.
    sql::PreparedStatement q(m_db, "SELECT name FROM keys WHERE parent=?1 ORDER BY fold LIMIT 1 OFFSET ?2");
    q.Bind(1, parent).Bind(2, std::int64_t(index));
    if (!q.Step())
        return false;
    name = q.Utf8(0);
    return true;
}

bool Database::ValueName(std::int64_t key, std::uint32_t index, std::string &name, std::uint32_t &type)
{
    sql::PreparedStatement q(m_db, "SELECT name, type FROM vals WHERE key=?1 ORDER BY fold LIMIT 1 OFFSET ?2");
    q.Bind(1, key).Bind(2, std::int64_t(index));
    if (!q.Step())
        return false;
    name = q.Utf8(0);
    type = std::uint32_t(q.Int(1));
    return true;
}

std::int64_t Database::LatestChange()
{
    // The sequence row appears with the first logged change; until then the answer is 0.
    const std::int64_t latest = m_latestChange->Step() ? m_latestChange->Int(0) : 0;
    m_latestChange->Reset();
    return latest;
}

bool Database::ChangesAfter(std::int64_t seq, std::vector<ValueChange> &out, bool &gap)
{
    out.clear();
    gap = false;
    // One read transaction covers both queries, so pruning by another process cannot drop rows
    // between the gap check and the listing.
    if (!BeginRead())
        return false;
    if (m_oldestChange->Step() && !m_oldestChange->IsNull(0))
        gap = m_oldestChange->Int(0) > seq + 1;
    m_oldestChange->Reset();
    m_changesAfter->Bind(1, seq);
    while (m_changesAfter->Step()) {
        ValueChange &c = out.emplace_back();
        c.seq = m_changesAfter->Int(0);
        c.path = m_changesAfter->Utf8(1);
        c.fold = m_changesAfter->Utf8(2);
        c.value.present = m_changesAfter->Int(3) != 0;
        c.value.type = std::uint32_t(m_changesAfter->Int(4));
        const std::string_view data = m_changesAfter->Blob(5);
        c.value.data.assign(data.begin(), data.end());
    }
    const bool ok = !m_changesAfter->Failed();
    m_changesAfter->Reset();
    EndRead();
    return ok;
}

std::int64_t Database::DataVersion()
{
    // SQLite changes this number when another connection commits, not for this connection's own
    // writes. A failed read gives -1.
    const std::int64_t version = m_dataVersion->Step() ? m_dataVersion->Int(0) : -1;
    m_dataVersion->Reset();
    return version;
}

bool Database::BeginRead()
{
    // A plain BEGIN takes no snapshot yet; the first read does, and later reads see the same state
    // until EndRead. Pair the two, as a second BEGIN inside the transaction fails.
    return Execute("BEGIN");
}

void Database::EndRead()
{
    Execute("COMMIT");
}

} // namespace platform::registry
