/*
 * Opens the SQLite file behind a volume, sets its limits and refuses it unless the three tables of
 * a volume are there. Tables are looked up by name through the schema functions, and opening one
 * builds a CeTable, which loads its records at once and goes on using this volume's connection and
 * kept statements. Two depth counters let callers nest groups of writes or reads, with only the
 * outermost pair starting and ending a transaction. A volume must therefore outlive the use of its
 * tables.
 */
#include "platform/cedb/CeVolume.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/cedb/CeSchema.h"
#include "platform/cedb/CeTable.h"
#include "platform/fs/CePath.h"
#include "platform/fs/HostFile.h"
#include "platform/sql/PreparedStatement.h"
#include "platform/sql/PrivateStore.h"

namespace platform::cedb {

namespace {

// Every string of a volume is read within this, so a hostile file cannot make a
// reader hold more than this per value.
constexpr int kMaxValueBytes = static_cast<int>(CeVolume::kMaxTextUnits * 4);

// AUTOINCREMENT keeps the id of a deleted record from being given to a new one. NOCASE makes names
// equal without regard to case for ASCII letters only. As ce_props has no rowid, its rows lie in
// order of oid and propid, and inserting into it does not change the last insert rowid that gives
// a new record its id.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS ce_databases(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " props TEXT NOT NULL, sorts TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS ce_records(oid INTEGER PRIMARY KEY AUTOINCREMENT, db INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS ce_records_db ON ce_records(db);"
    "CREATE TABLE IF NOT EXISTS ce_props(oid INTEGER NOT NULL, propid INTEGER NOT NULL, ival INTEGER, sval TEXT,"
    " PRIMARY KEY(oid, propid)) WITHOUT ROWID;";

// Only the names of the tables are checked, not their columns. A file SQLite cannot read fails at
// Step and is refused as well.
bool IsVolume(sqlite3 *db)
{
    sql::PreparedStatement count(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN"
                                     " ('ce_databases','ce_records','ce_props')");
    return count.Step() && count.Int(0) == 3;
}

} // namespace

std::unique_ptr<CeVolume> CeVolume::Mount(std::u16string_view cePath, std::uint32_t &error)
{
    return Open(cePath, false, error);
}

std::unique_ptr<CeVolume> CeVolume::Create(std::u16string_view cePath, std::uint32_t &error)
{
    return Open(cePath, true, error);
}

std::unique_ptr<CeVolume> CeVolume::Open(std::u16string_view cePath, bool create, std::uint32_t &error)
{
    const std::string host = fs::HostPath(cePath);
    std::error_code ec;
    // With the error code passed in, a path that cannot be examined gives false instead of
    // throwing, and is reported as not found.
    if (!create && !std::filesystem::is_regular_file(host, ec)) {
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    // Its folders are made only through real folders of the root; the store then
    // refuses a link on the way too.
    if (create)
        fs::MakeFoldersInDeviceRoot(std::filesystem::path(host).parent_path().string());
    const sql::PrivateStore store = sql::OpenPrivateStore(host, sql::StoreOptions{create, false, true, false});
    if (!store.db) {
        error = create ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    sqlite3 *db = store.db;
    // The limit is 32768 * 4 = 131072 bytes. A UTF-16 unit needs 3 bytes of UTF-8 at most, so the
    // longest text allowed takes 98304 and fits.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    // A lock held by another connection is waited for up to two seconds before a statement fails
    // as busy.
    sqlite3_busy_timeout(db, 2000);
    // From here the volume owns the connection, so the early returns below close it through the
    // destructor.
    std::unique_ptr<CeVolume> volume(new CeVolume(db));
    // The engine writes while the shell reads: readers never wait for a writer.
    volume->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    if (create && !volume->Exec(kSchema)) {
        error = ERROR_INVALID_DATA;
        return nullptr;
    }
    if (!IsVolume(db)) {
        error = ERROR_INVALID_DATA;
        return nullptr;
    }
    error = ERROR_SUCCESS;
    return volume;
}

// A transaction still open is committed, not dropped. The kept statements must go before the
// close, because sqlite3_close refuses a connection that still has statements.
CeVolume::~CeVolume()
{
    if (m_writeDepth > 0 || m_reading)
        Exec("COMMIT");
    m_statements.Clear();
    sqlite3_close(m_db);
}

bool CeVolume::Exec(const char *sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// IMMEDIATE takes the write lock at the start, so any wait for another writer comes here and not
// at the first write inside the group.
void CeVolume::BeginWrites()
{
    if (m_writeDepth++ == 0)
        Exec("BEGIN IMMEDIATE");
}

void CeVolume::EndWrites()
{
    // An End without a Begin is ignored, so the depth cannot fall below zero.
    if (m_writeDepth > 0 && --m_writeDepth == 0)
        Exec("COMMIT");
}

// Every query of a page runs inside these: their statements are kept, not parsed each time.
void CeVolume::BeginReads()
{
    // The depth is counted even within writes, so that each End finds its Begin, but no BEGIN is
    // run there, since SQLite does not nest transactions. m_reading records whether one was
    // started here.
    if (m_readDepth++ == 0 && m_writeDepth == 0)
        m_reading = m_statements.Lend("BEGIN")->Run();
}

void CeVolume::EndReads()
{
    if (m_readDepth == 0 || --m_readDepth > 0)
        return;
    // Only a transaction that BeginReads started is ended; one that belongs to BeginWrites is left
    // to EndWrites.
    if (m_reading)
        m_statements.Lend("COMMIT")->Run();
    m_reading = false;
}

std::uint32_t CeVolume::CreateDatabase(std::u16string_view name, const std::vector<std::uint32_t> &propIds,
                                       const std::vector<SortOrder> &sortOrders)
{
    if (name.empty() || propIds.size() > kMaxProperties)
        return ERROR_INVALID_PARAMETER;
    for (const SortOrder &order : sortOrders) {
        if (order.props.empty() || order.props.size() > CEDB_MAXSORTPROP)
            return ERROR_INVALID_PARAMETER;
    }
    if (HasDatabase(name))
        return ERROR_ALREADY_EXISTS;
    sql::PreparedStatement insert(m_db, "INSERT INTO ce_databases(name, props, sorts) VALUES(?,?,?)");
    if (!insert)
        return ERROR_INVALID_DATA;
    insert.Bind(1, name).Bind(2, schema::FormatProps(propIds)).Bind(3, schema::FormatSorts(sortOrders)).Step();
    // Another connection may add the name after the check above; the UNIQUE column then refuses
    // it. The mask cuts an extended code to its basic one: 2067 (unique constraint) & 0xff is 19,
    // SQLITE_CONSTRAINT.
    if ((insert.ErrorCode() & 0xff) == SQLITE_CONSTRAINT)
        return ERROR_ALREADY_EXISTS;
    return insert.Failed() ? ERROR_DISK_FULL : ERROR_SUCCESS;
}

bool CeVolume::HasDatabase(std::u16string_view name)
{
    schema::TableInfo info;
    return schema::FindTable(m_statements, name, info);
}

std::uint32_t CeVolume::DeleteDatabase(std::u16string_view name)
{
    schema::TableInfo info;
    if (!schema::FindTable(m_statements, name, info))
        return ERROR_FILE_NOT_FOUND;
    BeginWrites();
    bool ok = true;
    // The properties go first, because they are found through the records that the second
    // statement deletes.
    for (const char *text : {"DELETE FROM ce_props WHERE oid IN (SELECT oid FROM ce_records WHERE db=?1)",
                             "DELETE FROM ce_records WHERE db=?1", "DELETE FROM ce_databases WHERE id=?1"})
        ok = ok && sql::PreparedStatement(m_db, text).Bind(1, info.id).Run();
    EndWrites();
    return ok ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

std::unique_ptr<CeTable> CeVolume::OpenDatabase(std::u16string_view name, const SortOrder *sort, std::uint32_t &error,
                                                const std::vector<PropValue> *equalTo)
{
    // Load pairs value i with property i of the order, so more values than properties would read
    // past its end.
    if (equalTo && (!sort || equalTo->empty() || equalTo->size() > sort->props.size())) {
        error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    schema::TableInfo info;
    if (!schema::FindTable(m_statements, name, info)) {
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    SortOrder order;
    if (sort) {
        const SortOrder *declared = schema::FindDeclaredOrder(info.sorts, *sort);
        if (!declared) {
            error = ERROR_INVALID_PARAMETER;
            return nullptr;
        }
        // The declared order is copied, as info ends with this call. Its keyFlags decide whether
        // WriteRecordProps demands unique keys.
        order = *declared;
    }
    std::unique_ptr<CeTable> table(new CeTable(*this, info.id, std::move(order), sort != nullptr));
    // A table whose read failed may hold part of the records, so it is dropped and not handed out.
    if (!table->Load(equalTo)) {
        error = ERROR_INVALID_DATA;
        return nullptr;
    }
    error = ERROR_SUCCESS;
    return table;
}

} // namespace platform::cedb
