#pragma once
// A property database volume: a file of named tables of records, each record a
// set of typed properties, read through sort orders declared with the table.
// The volume lives in one SQLite file; only this facility sees SQLite.
//
// Mount opens an existing volume only (the music engine makes it, the shell
// reads it); Create is for the program that owns the volume. A file that is not
// a volume is refused at mount. Everything a record holds is bounded (string
// lengths, the number of properties), so a hostile file costs bounded memory.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cedb/CeDbTypes.h"
#include "platform/cedb/CeStatements.h"

struct sqlite3;

namespace platform::cedb {

class CeTable;

class CeVolume {
public:
    // The longest string a property may hold, in UTF-16 units.
    static constexpr std::size_t kMaxTextUnits = 32 * 1024;

    // An existing volume at the device path; null with the error set (file not
    // found, or invalid data for a file that is not a volume).
    static std::unique_ptr<CeVolume> Mount(std::u16string_view cePath, std::uint32_t &error);
    // Makes a new empty volume (replacing nothing: an existing file is mounted).
    static std::unique_ptr<CeVolume> Create(std::u16string_view cePath, std::uint32_t &error);
    ~CeVolume();
    CeVolume(const CeVolume &) = delete;
    CeVolume &operator=(const CeVolume &) = delete;

    // A new table with its properties and sort orders; ERROR_ALREADY_EXISTS when a
    // table of that name (without regard to case) exists.
    std::uint32_t CreateDatabase(std::u16string_view name, const std::vector<std::uint32_t> &propIds,
                                 const std::vector<SortOrder> &sortOrders);
    std::uint32_t DeleteDatabase(std::u16string_view name);
    bool HasDatabase(std::u16string_view name);

    // Opens a table in one of its declared sort orders (props and their flags as
    // declared), or in record order when sort is null. Null with the error set.
    // With equalTo (a sort order needed, at most one value per property of it) the
    // table holds only the records whose leading properties equal the values, as
    // FirstEqual and NextEqual would find them: a reader of those records need not
    // load and sort the whole table.
    std::unique_ptr<CeTable> OpenDatabase(std::u16string_view name, const SortOrder *sort, std::uint32_t &error,
                                          const std::vector<PropValue> *equalTo = nullptr);

    // Groups writes into one transaction (many records written at once). Nested
    // calls count; the outermost End commits.
    void BeginWrites();
    void EndWrites();

    // Groups reads into one read transaction: the tables opened and read in between
    // see one snapshot, and the file is locked and its header read once, not at
    // every record. Nested calls count; within writes it changes nothing. No write
    // may start in between.
    void BeginReads();
    void EndReads();

    sqlite3 *Handle() const { return m_db; }
    // The statements the volume's tables run, kept between their uses.
    CeStatements &Statements() { return m_statements; }

private:
    explicit CeVolume(sqlite3 *db) : m_db(db), m_statements(db) {}
    static std::unique_ptr<CeVolume> Open(std::u16string_view cePath, bool create, std::uint32_t &error);
    bool Exec(const char *sql);

    sqlite3 *m_db;
    CeStatements m_statements;
    int m_writeDepth = 0;
    int m_readDepth = 0;
    bool m_reading = false; // a read transaction of ours is open
};

} // namespace platform::cedb
