#pragma once
// One table of a volume, opened in a sort order: a cursor over its records with
// the seeks the callers need, and record reads, writes and deletes. The order is
// kept in memory while the table is open and follows its own writes and deletes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cedb/CeDbTypes.h"
#include "platform/sql/PreparedStatement.h"

struct sqlite3;

namespace platform::cedb {

class CeTable {
public:
    ~CeTable();
    CeTable(const CeTable &) = delete;
    CeTable &operator=(const CeTable &) = delete;

    // Moves the cursor; the record's object id, or 0 when there is none (the
    // cursor then stays where it was). FirstEqual and NextEqual compare the values
    // with the leading properties of the open order, one value per property, and
    // need a sort order.
    ObjectId Seek(Seek kind, const std::vector<PropValue> &values = {});

    // Reads the current record's properties of the ids given, in that order, into
    // values (reused: its capacity grows as needed and is kept). A property the
    // record lacks reads as absent. False when there is no current record. When
    // every id is a property of the open order the values come from the order kept
    // in memory (so, like the order, they follow this table's writes only).
    bool ReadRecordProps(const std::vector<std::uint32_t> &propIds, std::vector<PropValue> &values);

    // Writes a record: object id 0 makes a new one (its id is returned), another
    // id replaces the given properties of that record. 0 on failure (a string too
    // long, a type that is not the id's, a value that breaks a unique order).
    ObjectId WriteRecordProps(ObjectId oid, const std::vector<PropValue> &values);
    bool DeleteRecord(ObjectId oid);

    std::size_t RecordCount() const { return m_rows.size(); }
    ObjectId Current() const;

private:
    friend class CeVolume;
    struct Row {
        ObjectId oid;
        std::vector<PropValue> key;
    };
    CeTable(sqlite3 *db, std::int64_t dbId, SortOrder order, bool sorted);
    // All records, or those whose leading order properties equal the values.
    bool Load(const std::vector<PropValue> *equalTo);
    int Compare(const std::vector<PropValue> &a, const std::vector<PropValue> &b, std::size_t count) const;
    bool KeyLess(const Row &a, const Row &b) const;
    std::size_t InsertPosition(const Row &row) const;
    // Fills values (their ids set) from a record's key; false when an id is not in it.
    static bool ReadFromKey(const std::vector<PropValue> &key, std::vector<PropValue> &values);

    sqlite3 *m_db;
    std::int64_t m_dbId;
    SortOrder m_order;
    bool m_sorted;
    std::vector<Row> m_rows;
    std::size_t m_cursor = 0; // index into m_rows; m_rows.size() when none
    std::vector<PropValue> m_seekValues;
    std::optional<sql::PreparedStatement> m_read; // prepared at the first read
};

} // namespace platform::cedb
