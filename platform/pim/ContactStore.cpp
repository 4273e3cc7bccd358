/*
 * Keeps contacts in an SQLite database, with a table of reversed phone numbers for lookup and a
 * log of changes for listeners. Save and Delete write the row, its numbers and a log entry in one
 * transaction, then Touch raises the generation and announces the commit. The watch's thread reads
 * new log entries through its own connection and calls the listeners. A ContactQuery caches ids
 * and reloads them when the generation has moved. m_dbMutex guards the store's connection,
 * m_listenerMutex the listeners and g_openMutex the shared instance.
 */
#include "platform/pim/ContactStore.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/fs/HostFile.h"
#include "platform/pim/ContactSchema.h"
#include "platform/pim/ContactSeed.h"
#include "platform/pim/SeedLines.h"
#include "platform/sql/PreparedStatement.h"
#include "platform/sql/PrivateStore.h"
#include "platform/text/Utf.h"

#include <sqlite3.h>


#include <fstream>
#include <sstream>

namespace platform::pim {

namespace {

using sql::ColumnType;
using sql::PreparedStatement;

// Kind None binds NULL, which is how Save clears a field.
void BindValue(PreparedStatement &s, int i, const PropertyValue &v)
{
    switch (v.kind) {
    case PropertyValue::Kind::None: s.BindNull(i); break;
    case PropertyValue::Kind::Integer: s.Bind(i, v.integer); break;
    case PropertyValue::Kind::Text: s.Bind(i, std::u16string_view(v.text)); break;
    case PropertyValue::Kind::Bytes: s.BindBlob(i, v.bytes.data(), v.bytes.size()); break;
    }
}

// Parameters are numbered from 1 in list order, so the list must follow the order of the
// placeholders in the condition's SQL.
void BindAll(PreparedStatement &s, const SqlCondition &c)
{
    int i = 1;
    for (const auto &p : c.parameters) {
        if (const auto *n = std::get_if<std::int64_t>(&p))
            s.Bind(i++, *n);
        else
            s.Bind(i++, std::u16string_view(std::get<std::u16string>(p)));
    }
}

bool Exec(sqlite3 *db, const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The field columns have no declared type, so SQLite keeps each value in the type it was bound
// with, and GetProps can tell them apart by it. AUTOINCREMENT keeps the id of a deleted contact
// from being given out again. The loop starts at 1 because field 0 is the oid key itself.
std::string CreateTableSql()
{
    std::string sql = "CREATE TABLE IF NOT EXISTS contacts (oid INTEGER PRIMARY KEY AUTOINCREMENT";
    for (int i = 1; i < FieldCount(); ++i) {
        sql += ", \"";
        sql += FieldColumn(i);
        sql += '"';
    }
    sql += ");"
           "CREATE TABLE IF NOT EXISTS numbers (oid INTEGER NOT NULL, tail TEXT NOT NULL);"
           "CREATE INDEX IF NOT EXISTS numbers_tail ON numbers(tail);"
           "CREATE INDEX IF NOT EXISTS contacts_favourite ON contacts(\"QxvFavorite\");"
           "CREATE TABLE IF NOT EXISTS changes (seq INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER, oid INTEGER);";
    return sql;
}

std::mutex g_openMutex;
// Weak, so the store closes with its last user and the next Open builds a new one.
std::weak_ptr<ContactStore> g_store;
// The path g_store was opened for: when the device root has changed, Open makes another store.
std::string g_storePath;

} // namespace

std::shared_ptr<ContactStore> ContactStore::Open(std::string &error)
{
    // Held through Initialise, so two first callers cannot both create and seed the database.
    std::lock_guard lock(g_openMutex);
    const std::string path = fs::DeviceRoot() + "/contacts.db";
    if (auto existing = g_store.lock(); existing && g_storePath == path)
        return existing;
    std::shared_ptr<ContactStore> store(new ContactStore(path));
    if (!store->Initialise(error))
        return nullptr;
    // Set only after Initialise succeeded: a store that failed is not shared.
    g_store = store;
    g_storePath = path;
    return store;
}

void ContactStore::ReleaseIdleMemory()
{
    // Declared outside the locked block: the reference keeps the store alive during the call
    // below, and if it is the last one, the store is destroyed after g_openMutex is released.
    std::shared_ptr<ContactStore> store;
    {
        std::lock_guard lock(g_openMutex);
        store = g_store.lock();
    }
    // A serialised connection: safe beside any other thread's use.
    if (store && store->m_db)
        sqlite3_db_release_memory(store->m_db);
}

ContactStore::ContactStore(std::string path) : m_path(std::move(path)) {}

ContactStore::~ContactStore()
{
    // Stops the watch's thread first, since its callback uses this object.
    m_watch.reset();
    sqlite3_close(m_db);
}

bool ContactStore::Initialise(std::string &error)
{
    platform::sql::PrivateStore store = platform::sql::OpenPrivateStore(m_path);
    m_db = store.db;
    const bool fresh = store.fresh;
    if (!m_db) {
        error = "cannot open the contact store: " + store.error;
        return false;
    }
    if (!Exec(m_db, CreateTableSql().c_str())) {
        error = std::string("cannot prepare the contact store: ") + sqlite3_errmsg(m_db);
        return false;
    }
    // Seeded before the watch exists and before the last log number is taken, so the seeded
    // contacts are not reported as changes.
    if (fresh)
        Seed(fs::DeviceRoot() + "/contacts.txt");
    m_watch = std::make_unique<ChangeWatch>(m_path, "contact-watch", [this](sqlite3 *db) { ReadChanges(db); });
    if (!m_watch->IsReady()) {
        error = "cannot watch the contact store for changes";
        return false;
    }
    {
        // Taken once the file is watched, so that no change made meanwhile is missed.
        PreparedStatement s(m_db, "SELECT coalesce(max(seq), 0) FROM changes");
        // Set before Start, so the thread finds it ready and nothing else writes it while
        // ReadChanges runs.
        if (s.Step())
            m_lastSeen = s.Int(0);
    }
    m_watch->Start();
    return true;
}

void ContactStore::Seed(const std::string &seedPath)
{
    // Content: a FIFO or a huge file there is refused, not waited on.
    std::string text;
    // Without a readable seed file the store simply starts empty.
    if (fs::ReadWholeFile(seedPath, kMaxSeedFileBytes, text) != fs::FileRefusal::None)
        return;
    std::istringstream in(text);
    const std::string root = fs::DeviceRoot();
    // A new store is filled in one go: each contact's own write need not wait for
    // the disk (thousands of them would take most of a minute). The store's own
    // setting is back for everything after.
    std::int64_t synchronous = -1;
    {
        // The lock ends with this block because Save takes m_dbMutex itself for each contact. If
        // the setting cannot be read, it stays at -1 and is neither switched off nor put back.
        std::lock_guard lock(m_dbMutex);
        PreparedStatement s(m_db, "PRAGMA synchronous");
        if (s.Step())
            synchronous = s.Int(0);
        if (synchronous >= 0)
            Exec(m_db, "PRAGMA synchronous = OFF;");
    }
    ReadContactSeed(
        in, [&root](const std::string &path) { return ReadSeedPicture(root, path); },
        [this](SeedContact &&values) {
            // Zero makes Save create a contact; the id it assigns is not needed here.
            std::int32_t oid = 0;
            Save(oid, values);
        });
    // Seeding is not a change anyone watches.
    std::lock_guard lock(m_dbMutex);
    Exec(m_db, "DELETE FROM changes;");
    if (synchronous >= 0)
        Exec(m_db, ("PRAGMA synchronous = " + std::to_string(synchronous) + ";").c_str());
}

int ContactStore::AddListener(Listener listener)
{
    std::lock_guard lock(m_listenerMutex);
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void ContactStore::RemoveListener(int id)
{
    // Deliver holds the same mutex while it calls listeners, so this waits for a delivery on
    // another thread to end; after that the listener is not called again.
    std::lock_guard lock(m_listenerMutex);
    m_listeners.erase(id);
}

std::uint64_t ContactStore::Generation() const { return m_generation.load(); }

// To be called after COMMIT: an earlier announcement would wake watchers before they can read the
// change.
void ContactStore::Touch()
{
    // Queries see the change at once; listeners, here and in other processes,
    // hear of it from their watches.
    ++m_generation;
    ChangeWatch::Announce(m_path);
}

bool ContactStore::Exists(std::int32_t oid)
{
    std::lock_guard lock(m_dbMutex);
    PreparedStatement s(m_db, "SELECT 1 FROM contacts WHERE oid = ?");
    s.Bind(1, std::int64_t(oid));
    return s.Step();
}

// Fills `out` in the order of `fields`. It is left as it was on failure, whether for a bad index,
// a failed statement or an unknown oid.
std::int32_t ContactStore::GetProps(std::int32_t oid, const std::vector<int> &fields, std::vector<PropertyValue> &out)
{
    // The leading oid keeps the statement valid for an empty field list and puts field i in result
    // column i + 1.
    std::string sql = "SELECT oid";
    for (int f : fields) {
        if (f < 0 || f >= FieldCount())
            return E_INVALIDARG_;
        if (f == kObjectIdField) {
            sql += ", oid";
        } else {
            sql += ", \"";
            sql += FieldColumn(f);
            sql += '"';
        }
    }
    sql += " FROM contacts WHERE oid = ?";
    std::lock_guard lock(m_dbMutex);
    PreparedStatement s(m_db, sql);
    if (!s)
        return E_FAIL_;
    s.Bind(1, std::int64_t(oid));
    if (!s.Step())
        return E_INVALIDARG_;
    out.clear();
    out.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        const int c = int(i) + 1;
        switch (s.Type(c)) {
        case ColumnType::Integer:
            out[i] = PropertyValue::Integer(s.Int(c));
            break;
        case ColumnType::Text:
            out[i] = PropertyValue::Text(std::u16string(s.Text(c)));
            break;
        case ColumnType::Blob: {
            const std::string_view b = s.Blob(c);
            out[i] = PropertyValue::Bytes(std::vector<std::uint8_t>(b.begin(), b.end()));
            break;
        }
        // A NULL column leaves the default-constructed value in place.
        default:
            break;
        }
    }
    return S_OK_;
}

// An oid of 0 creates a contact and receives its id; another oid must exist already. The row, its
// numbers and the log entry are committed together or not at all.
std::int32_t ContactStore::Save(std::int32_t &oid, const std::vector<std::pair<int, PropertyValue>> &values)
{
    // Checked before the transaction starts, so refused input changes nothing and FieldColumn
    // below gets valid indexes only.
    for (const auto &[field, value] : values) {
        if (field <= kObjectIdField || field >= FieldCount())
            return E_FAIL_;
        if (value.kind == PropertyValue::Kind::Bytes && value.bytes.size() > kMaxPictureBytes)
            return E_FAIL_;
    }
    std::lock_guard lock(m_dbMutex);
    // IMMEDIATE takes the write lock at once, so no other connection can write between the
    // existence check and the update.
    if (!Exec(m_db, "BEGIN IMMEDIATE;"))
        return E_FAIL_;
    bool ok = true;
    const bool created = oid == 0;
    if (created) {
        PreparedStatement insert(m_db, "INSERT INTO contacts DEFAULT VALUES");
        ok = insert.Run();
        if (ok)
            oid = std::int32_t(sqlite3_last_insert_rowid(m_db));
    } else {
        // An UPDATE that matches no row still succeeds, so a missing contact has to be found out
        // first.
        PreparedStatement exists(m_db, "SELECT 1 FROM contacts WHERE oid = ?");
        exists.Bind(1, std::int64_t(oid));
        ok = exists.Step();
    }
    // An empty list would make an UPDATE with nothing to set. It is still accepted: a new contact
    // then has just its id.
    if (ok && !values.empty()) {
        std::string sql = "UPDATE contacts SET ";
        for (size_t i = 0; i < values.size(); ++i) {
            sql += i ? ", \"" : "\"";
            sql += FieldColumn(values[i].first);
            sql += "\" = ?";
        }
        sql += " WHERE oid = ?";
        PreparedStatement update(m_db, sql);
        ok = bool(update);
        if (ok) {
            int i = 1;
            for (const auto &entry : values)
                BindValue(update, i++, entry.second);
            // i is now one past the last value: after three values the id is parameter 4.
            update.Bind(i, std::int64_t(oid));
            ok = update.Run();
        }
    }
    bool numbers = false;
    for (const auto &entry : values)
        numbers = numbers || IsNumberField(entry.first);
    if (ok && numbers) {
        // The numbers are rebuilt from the stored row, not from `values`, which may name just some
        // of the phone fields; the others would lose their entries otherwise. The read below sees
        // the UPDATE because it runs in the same transaction.
        PreparedStatement clear(m_db, "DELETE FROM numbers WHERE oid = ?");
        clear.Bind(1, std::int64_t(oid));
        ok = clear.Run();
        std::vector<int> fields;
        for (int f = 0; f < FieldCount(); ++f)
            if (IsNumberField(f))
                fields.push_back(f);
        std::string sql = "SELECT oid";
        for (int f : fields)
            sql += std::string(", \"") + FieldColumn(f) + "\"";
        sql += " FROM contacts WHERE oid = ?";
        PreparedStatement read(m_db, sql);
        read.Bind(1, std::int64_t(oid));
        if (ok && read.Step()) {
            for (size_t i = 0; i < fields.size() && ok; ++i) {
                if (read.IsNull(int(i) + 1))
                    continue;
                const std::string tail = NormaliseNumber(read.Text(int(i) + 1));
                // FindByNumber could not find a shorter one: NumberKey gives no key below this
                // length.
                if (tail.size() < kMinMatchDigits)
                    continue;
                PreparedStatement add(m_db, "INSERT INTO numbers (oid, tail) VALUES (?, ?)");
                add.Bind(1, std::int64_t(oid));
                add.Bind(2, std::string_view(tail));
                ok = add.Run();
            }
        }
    }
    if (ok) {
        PreparedStatement log(m_db, "INSERT INTO changes (kind, oid) VALUES (?, ?)");
        log.Bind(1, std::int64_t(created ? ChangeKind::Created : ChangeKind::Changed));
        log.Bind(2, std::int64_t(oid));
        ok = log.Run();
        // The log stays bounded; watchers read it within a fraction of a second.
        const std::int64_t seq = sqlite3_last_insert_rowid(m_db);
        // At seq 5120 this deletes the entries up to 1024 and leaves at most the latest 4096. Up
        // to seq 4096 it matches nothing.
        if (ok && seq % 1024 == 0) {
            PreparedStatement prune(m_db, "DELETE FROM changes WHERE seq <= ?");
            prune.Bind(1, seq - 4096);
            ok = prune.Run();
        }
    }
    if (!ok || !Exec(m_db, "COMMIT;")) {
        // A COMMIT that fails can leave the transaction open, and the next BEGIN would then fail.
        Exec(m_db, "ROLLBACK;");
        // The new row is gone, so the caller must not keep its id.
        if (created)
            oid = 0;
        return E_FAIL_;
    }
    Touch();
    return S_OK_;
}

// Makes the next contact created get at least this id; the counter is raised but not lowered.
bool ContactStore::SetNextOid(std::int32_t oid)
{
    if (oid < 1)
        return false;
    std::lock_guard lock(m_dbMutex);
    // The store's own id counter: the table's AUTOINCREMENT sequence.
    PreparedStatement raise(m_db, "UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = 'contacts'");
    // The sequence holds the last id used, hence one less: for 100 it stores 99, and the next
    // insert takes 100.
    raise.Bind(1, std::int64_t(oid) - 1);
    if (!raise.Run())
        return false;
    // SQLite counts a matched row as changed even if its value stays the same. Zero means the
    // counter has no row yet, as before the first insert into contacts.
    if (sqlite3_changes(m_db) > 0)
        return true;
    PreparedStatement first(m_db, "INSERT INTO sqlite_sequence (name, seq) VALUES ('contacts', ?)");
    first.Bind(1, std::int64_t(oid) - 1);
    return first.Run();
}

std::int32_t ContactStore::Delete(std::int32_t oid)
{
    std::lock_guard lock(m_dbMutex);
    if (!Exec(m_db, "BEGIN IMMEDIATE;"))
        return E_FAIL_;
    PreparedStatement del(m_db, "DELETE FROM contacts WHERE oid = ?");
    del.Bind(1, std::int64_t(oid));
    bool ok = del.Run();
    // Read at once, because the next DELETE or INSERT on this connection replaces the count.
    const bool existed = ok && sqlite3_changes(m_db) > 0;
    if (ok && existed) {
        PreparedStatement numbers(m_db, "DELETE FROM numbers WHERE oid = ?");
        numbers.Bind(1, std::int64_t(oid));
        PreparedStatement log(m_db, "INSERT INTO changes (kind, oid) VALUES (2, ?)");
        log.Bind(1, std::int64_t(oid));
        ok = numbers.Run() && log.Run();
    }
    if (!ok || !Exec(m_db, "COMMIT;")) {
        Exec(m_db, "ROLLBACK;");
        return E_FAIL_;
    }
    // For an unknown oid the transaction was empty: nothing was logged, so nothing is announced
    // either.
    if (!existed)
        return E_INVALIDARG_;
    Touch();
    return S_OK_;
}

std::int32_t ContactStore::FindByNumber(std::u16string_view number)
{
    // The one rule that names a number on every page (SameNumber): the last
    // kMatchDigits digits decide, and a shorter number is only itself, so
    // "555 0123" is not "0800 555 0123".
    const std::string key = NumberKey(number);
    if (key.empty())
        return 0;
    // Up to kMaxDigits digits, more than the key holds, to rank the candidates that share the key.
    const std::string digits = NormaliseNumber(number);
    std::lock_guard lock(m_dbMutex);
    // The key is then the whole number, so only an equal one matches.
    if (key.size() < kMatchDigits) {
        PreparedStatement s(m_db, "SELECT oid FROM numbers WHERE tail = ? ORDER BY oid LIMIT 1");
        s.Bind(1, std::string_view(key));
        return s.Step() ? std::int32_t(s.Int(0)) : 0;
    }
    // A prefix search on the reversed digits: the index serves it.
    const std::string end = key + ";";
    // ';' sorts after the digits in ASCII, so the range from "24105559" to "24105559;" holds that
    // tail and its continuations such as "241055590".
    PreparedStatement s(m_db, "SELECT oid, tail FROM numbers WHERE tail >= ? AND tail < ? ORDER BY oid LIMIT 256");
    s.Bind(1, std::string_view(key)).Bind(2, std::string_view(end));
    // Numbers that share their last digits (another country, another area)
    // all match; the one that agrees with the caller's number furthest wins.
    std::int32_t best = 0;
    std::size_t bestShared = 0;
    while (s.Step()) {
        const std::string_view stored = s.Utf8(1);
        std::size_t shared = 0;
        while (shared < stored.size() && shared < digits.size() && stored[shared] == digits[shared])
            ++shared;
        // Strictly greater, so on a tie the lowest oid stays. For "241055590", a stored
        // "2410555901" shares nine digits and beats "24105559" with eight.
        if (shared > bestShared) {
            bestShared = shared;
            best = std::int32_t(s.Int(0));
        }
    }
    return best;
}

// Only parses and keeps the SQL parts; the database is read on the query's first Count or ItemAt.
// The query holds a reference that keeps the store open.
std::shared_ptr<ContactQuery> ContactStore::Query(std::u16string_view restriction, std::u16string_view sort,
                                                  bool descending, std::string &error)
{
    SqlCondition where;
    if (!restriction.empty() && !ParseRestriction(restriction, where, error))
        return nullptr;
    // oid is the INTEGER PRIMARY KEY and thus the rowid, so the default order is by id.
    std::string orderBy = "rowid";
    if (!sort.empty() && !ParseSort(sort, descending, orderBy, error))
        return nullptr;
    return std::make_shared<ContactQuery>(shared_from_this(), std::move(where), std::move(orderBy));
}

bool ContactStore::LoadOids(const SqlCondition &where, const std::string &orderBy, std::vector<std::int32_t> &oids)
{
    std::string sql = "SELECT oid FROM contacts";
    if (!where.sql.empty())
        sql += " WHERE " + where.sql;
    sql += " ORDER BY " + orderBy;
    std::lock_guard lock(m_dbMutex);
    PreparedStatement s(m_db, sql);
    if (!s)
        return false;
    BindAll(s, where);
    oids.clear();
    while (s.Step())
        oids.push_back(std::int32_t(s.Int(0)));
    // Step also ends on an error. The list may then be incomplete, and Refresh empties it.
    return !s.Failed();
}

// Called from ReadChanges on the watch's thread, with m_listenerMutex held throughout, so a slow
// listener holds up AddListener and RemoveListener.
void ContactStore::Deliver(ChangeKind kind, std::int32_t oid)
{
    std::lock_guard lock(m_listenerMutex);
    for (auto &[id, listener] : m_listeners)
        listener(kind, oid);
}

void ContactStore::ReadChanges(sqlite3 *db)
{
    // Read in batches, so a burst of changes never needs one large buffer.
    constexpr int kBatch = 1000;
    for (;;) {
        std::vector<std::pair<ChangeKind, std::int32_t>> changes;
        {
            // `db` is the watch's own connection, so m_dbMutex is not needed. The block ends the
            // statement before delivery, so no read stays open while listeners run.
            PreparedStatement s(db, "SELECT seq, kind, oid FROM changes WHERE seq > ? ORDER BY seq LIMIT " +
                                std::to_string(kBatch));
            s.Bind(1, m_lastSeen);
            while (s.Step()) {
                // Moved on with each row, so the next batch, or the next wake, starts after the
                // last entry read.
                m_lastSeen = s.Int(0);
                changes.emplace_back(ChangeKind(s.Int(1)), std::int32_t(s.Int(2)));
            }
        }
        if (changes.empty())
            return;
        // Raised before delivery, so a listener that asks a query gets the new ids. This is also
        // how changes made by other processes reach the queries here.
        ++m_generation;
        for (const auto &[kind, oid] : changes)
            Deliver(kind, oid);
        // A short batch was the end of the log: 2500 changes come as 1000, 1000 and 500.
        if (changes.size() < std::size_t(kBatch))
            return;
    }
}

ContactQuery::ContactQuery(std::shared_ptr<ContactStore> store, SqlCondition where, std::string orderBy)
    : m_store(std::move(store)), m_where(std::move(where)), m_orderBy(std::move(orderBy))
{
}

void ContactQuery::Refresh()
{
    // Read before loading: a change that arrives during the load leaves m_seen behind, and the
    // next call loads again.
    const std::uint64_t generation = m_store->Generation();
    if (generation == m_seen)
        return;
    if (!m_store->LoadOids(m_where, m_orderBy, m_oids))
        m_oids.clear();
    m_seen = generation;
}

int ContactQuery::Count()
{
    Refresh();
    return int(m_oids.size());
}

// Gives 0, which is no contact's id, outside the list. The list may be reloaded between Count and
// this call, so an index below an earlier count can still give 0.
std::int32_t ContactQuery::ItemAt(int index)
{
    Refresh();
    return index >= 0 && size_t(index) < m_oids.size() ? m_oids[size_t(index)] : 0;
}

} // namespace platform::pim
