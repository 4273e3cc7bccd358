#pragma once
// One table of a volume, opened in a sort order: a cursor over its records with
// the seeks the callers need, and record reads, writes and deletes. The order is
// kept in memory while the table is open and follows its own writes and deletes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cedb/CeDbTypes.h"

namespace platform::cedb {

class CeVolume;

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
    // One property of a record's key as the order compares it; a text is units of
    // m_texts. The keys of all records lie in one array and their texts in one
    // string, so that reading a table makes no heap block a record.
    struct KeySlot {
        std::size_t text = 0;
        std::uint32_t length = 0;
        std::int32_t integer = 0;
        bool present = false;
    };
    struct Row {
        ObjectId oid;
        std::size_t key; // its first slot in m_keys: one a property of the order
    };
    CeTable(CeVolume &volume, std::int64_t dbId, SortOrder order, bool sorted);
    // All records, or those whose leading order properties equal the values.
    bool Load(const std::vector<PropValue> *equalTo);
    // The text of Load's statement for so many leading properties fixed.
    std::string LoadSql(std::size_t fixed) const;
    // A key slot for the value, its text kept in m_texts.
    KeySlot Keep(const PropValue &value);
    // The first count properties of a record's key against values, one a property.
    int Compare(const Row &row, const std::vector<PropValue> &values, std::size_t count) const;
    int Compare(const Row &a, const Row &b) const;
    bool KeyLess(const Row &a, const Row &b) const { return Compare(a, b) < 0; }
    // The open order with ties in record order, as rows read in record order and
    // sorted stably by KeyLess would stand.
    bool KeyThenOidLess(const Row &a, const Row &b) const;
    std::size_t InsertPosition(const Row &row) const;
    // Fills values (their ids set) from a record's key; false when an id is not in it.
    bool ReadFromKey(const Row &row, std::vector<PropValue> &values) const;

    CeVolume &m_volume;
    std::int64_t m_dbId;
    SortOrder m_order;
    bool m_sorted;
    std::size_t m_keySize; // slots a key: the order's properties when sorted, else none
    std::vector<Row> m_rows;
    // Keys and texts of records rewritten or deleted stay until the table closes.
    std::vector<KeySlot> m_keys;
    std::u16string m_texts;
    std::size_t m_cursor = 0; // index into m_rows; m_rows.size() when none
    std::vector<PropValue> m_seekValues;
};

} // namespace platform::cedb
