/*
 * Serves one table's records from memory, while SQLite holds the lasting copy. Load reads the
 * records once into a list of rows, each row pointing at its run of slots in a shared key array,
 * and each slot at its units in a shared text string. Seeks then only move an index over the row
 * list, with a binary search for equal keys. Reads come from the keys when the order holds the
 * properties asked for, otherwise from the file. A write or delete goes to the file first and
 * changes the row list only once that has succeeded, so both stay in step.
 */
#include "platform/cedb/CeTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "platform/cedb/CeVolume.h"

namespace platform::cedb {

namespace {

// Appends a text column as UTF-16. Most texts are ASCII: those are widened here,
// without SQLite's conversion and its buffer; any other text is SQLite's conversion.
void AppendText(const sql::PreparedStatement &stmt, int column, std::u16string &to)
{
    const std::string_view utf8 = stmt.Utf8(column);
    // A byte below 0x80 has the same number as its UTF-16 unit, so each is simply widened. An
    // empty text passes the test too and appends nothing.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        to.append(utf8.begin(), utf8.end());
    else
        to.append(stmt.Text(column));
}

// A property as a string or integer column of its own: a string is any value but
// NULL, as text; an integer a value of integer type, cut to 32 bits.
void ReadColumn(const sql::PreparedStatement &stmt, int column, PropValue &value)
{
    const sql::ColumnType type = stmt.Type(column);
    if (TypeOf(value.propId) == CEVT_LPWSTR) {
        value.present = type != sql::ColumnType::Null;
        value.text.clear();
        if (value.present)
            AppendText(stmt, column, value.text);
    } else {
        value.present = type == sql::ColumnType::Integer;
        // The cast keeps the low 32 bits: a stored 4294967295 reads as -1. When the column is no
        // integer the number left here does not count, as CompareOne looks at present first.
        value.integer = static_cast<std::int32_t>(stmt.Int(column));
    }
}

// One property's value as the order compares it.
struct KeyView {
    bool present;
    std::int32_t integer;
    std::u16string_view text;
};

// Gives -1, 0 or 1 for one property. The descending flag turns the whole result round, missing
// values included, so they come last in a descending property, which is also where SQLite puts
// NULL under DESC.
int CompareOne(const KeyView &a, const KeyView &b, std::uint32_t propId, std::uint32_t flags)
{
    int c = 0;
    if (a.present != b.present) {
        c = a.present ? 1 : -1; // a missing value sorts first
    } else if (a.present) {
        // Texts are compared unit by unit, so case counts and no locale plays a part.
        if (TypeOf(propId) == CEVT_LPWSTR)
            c = a.text.compare(b.text);
        else
            c = a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
    }
    if (c == 0)
        return 0;
    // The text comparison may return any int; it is cut to -1 or 1 first, so that the negation
    // cannot overflow.
    c = c < 0 ? -1 : 1;
    return (flags & CEDB_SORT_DESCENDING) ? -c : c;
}

// The columns of ce_props a property's value is read from.
const char *ValueColumn(std::uint32_t propId)
{
    return TypeOf(propId) == CEVT_LPWSTR ? "sval" : "ival";
}

// Holds the connection's lock over many calls, so that each call takes it again
// without waiting (the lock is recursive) rather than take and give it every time.
class ConnectionLock {
public:
    explicit ConnectionLock(sqlite3 *db) : m_mutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(m_mutex); }
    ~ConnectionLock() { sqlite3_mutex_leave(m_mutex); }
    ConnectionLock(const ConnectionLock &) = delete;
    ConnectionLock &operator=(const ConnectionLock &) = delete;

private:
    sqlite3_mutex *m_mutex; // null (and nothing to hold) on a connection without one
};

bool Run(CeVolume &volume, const char *text, std::int64_t a)
{
    const CeStatements::Loan stmt = volume.Statements().Lend(text);
    return stmt->Bind(1, a).Run();
}

} // namespace

// The key size is taken from m_order, not from the parameter, which has been moved from by then.
// This relies on m_order being declared before m_keySize in the class, as members are initialised
// in that order.
CeTable::CeTable(CeVolume &volume, std::int64_t dbId, SortOrder order, bool sorted)
    : m_volume(volume), m_dbId(dbId), m_order(std::move(order)), m_sorted(sorted),
      m_keySize(sorted ? m_order.props.size() : 0)
{}

// Stores an offset, not a pointer, because m_texts may move when it grows. With 5 units already
// there, the text "abc" gets offset 5 and length 3, and m_texts ends at 8 units. The slot must be
// built before the append, while the size is still the offset.
CeTable::KeySlot CeTable::Keep(const PropValue &value)
{
    KeySlot slot{m_texts.size(), static_cast<std::uint32_t>(value.text.size()), value.integer, value.present};
    m_texts.append(value.text);
    return slot;
}

CeTable::~CeTable() = default;

// Property i is joined under the alias k followed by i. For an order of two integer properties
// with one fixed, the statement selects r.oid and k1.ival, joins k0 on its value ?2, left joins
// k1, and orders by k1.ival, then r.oid. The key (oid, propid) of ce_props lets each join match
// one row at most, so no record comes out twice.
std::string CeTable::LoadSql(std::size_t fixed) const
{
    // The order's properties are our own numbers, never outside text; values are bound.
    // One row a record: its id, then each property of the order that is not fixed.
    std::string columns = "SELECT r.oid";
    std::string joins = " FROM ce_records r";
    std::string order = " ORDER BY ";
    const std::size_t keys = m_sorted ? m_order.props.size() : 0;
    for (std::size_t i = 0; i < keys; ++i) {
        const std::uint32_t propId = m_order.props[i].propId;
        const std::string k = "k" + std::to_string(i);
        const std::string on =
            " ce_props " + k + " ON " + k + ".oid = r.oid AND " + k + ".propid = " + std::to_string(propId);
        // Parameter 1 is the table's id, so property i is bound at i + 2. The plain JOIN drops
        // records without the value, while the LEFT JOIN further down keeps records that lack the
        // property and gives NULL for it.
        if (i < fixed) {
            // A fixed property as ReadColumn would read it, equal to the value bound.
            const std::string value = "?" + std::to_string(i + 2);
            joins += " JOIN" + on;
            if (TypeOf(propId) == CEVT_LPWSTR)
                joins += " AND " + k + ".sval IS NOT NULL AND CAST(" + k + ".sval AS TEXT) = " + value;
            else
                joins += " AND typeof(" + k + ".ival) = 'integer' AND (" + k + ".ival & 4294967295) = " + value;
            continue;
        }
        const std::string column = k + "." + ValueColumn(propId);
        columns += ", " + column;
        joins += " LEFT JOIN" + on;
        // SQLite's order, which is the open order but for what Load checks after it.
        order += column + ((m_order.props[i].flags & CEDB_SORT_DESCENDING) ? " DESC, " : ", ");
    }
    // Ending in r.oid puts ties in record order, and it also completes the list after the last
    // comma. Without a sort order it is the only term.
    return columns + joins + " WHERE r.db = ?1" + order + "r.oid";
}

// Runs the statement from LoadSql and turns each result row into a Row and its key slots. Wanted
// values are matched in SQL where possible; otherwise all records are read and the others dropped
// afterwards. It uses equalTo by position in the order, so there must not be more values than
// order properties; OpenDatabase checks this before the call.
bool CeTable::Load(const std::vector<PropValue> *equalTo)
{
    m_rows.clear();
    m_keys.clear();
    m_texts.clear();
    // The values as FirstEqual compares them.
    std::vector<PropValue> wanted;
    if (equalTo) {
        wanted.assign(equalTo->begin(), equalTo->end());
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            // Only the position of a value counts: whatever id or presence the caller set is
            // overwritten. Records that lack a property therefore cannot be asked for this way.
            wanted[i].propId = m_order.props[i].propId;
            wanted[i].present = true;
        }
    }
    // SQLite compares texts in UTF-8: one with a surrogate might not convert back to
    // the same units, so such values are compared here, after a full read.
    const bool inSql = equalTo && std::none_of(wanted.begin(), wanted.end(), [](const PropValue &v) {
        return std::any_of(v.text.begin(), v.text.end(), [](char16_t u) { return u >= 0xD800 && u <= 0xDFFF; });
    });
    const std::size_t fixed = inSql ? wanted.size() : 0;
    const CeStatements::Loan loan = m_volume.Statements().Lend(LoadSql(fixed));
    sql::PreparedStatement &stmt = *loan;
    if (!stmt)
        return false;
    stmt.Bind(1, m_dbId);
    for (std::size_t i = 0; i < fixed; ++i) {
        const PropValue &value = wanted[i];
        const int index = static_cast<int>(i + 2);
        if (TypeOf(m_order.props[i].propId) == CEVT_LPWSTR)
            stmt.Bind(index, std::u16string_view(value.text));
        else
            stmt.Bind(index, static_cast<std::int64_t>(static_cast<std::uint32_t>(value.integer)));
    }
    // The fixed values are every record's: their texts are kept once.
    std::vector<KeySlot> fixedSlots;
    // Each row gets its own copy of these slots, but the copies all point at the same units of
    // m_texts.
    for (std::size_t i = 0; i < fixed; ++i)
        fixedSlots.push_back(Keep(wanted[i]));
    {
        const ConnectionLock lock(m_volume.Handle());
        while (stmt.Step()) {
            // The key index is taken before the row's slots are added, so it names the first of
            // them. An unsorted table adds no slots, and its rows' key index is not used.
            m_rows.push_back(Row{static_cast<ObjectId>(stmt.Int(0)), m_keys.size()});
            m_keys.insert(m_keys.end(), fixedSlots.begin(), fixedSlots.end());
            for (std::size_t i = fixed; i < m_keySize; ++i) {
                // As ReadColumn reads a value.
                const int column = static_cast<int>(1 + i - fixed);
                const sql::ColumnType type = stmt.Type(column);
                KeySlot slot{m_texts.size(), 0, 0, false};
                if (TypeOf(m_order.props[i].propId) == CEVT_LPWSTR) {
                    slot.present = type != sql::ColumnType::Null;
                    if (slot.present)
                        AppendText(stmt, column, m_texts);
                    // The text went straight onto the end of m_texts, so its length is the growth
                    // since the slot's offset was taken; for a missing value that is 0.
                    slot.length = static_cast<std::uint32_t>(m_texts.size() - slot.text);
                } else {
                    slot.present = type == sql::ColumnType::Integer;
                    slot.integer = static_cast<std::int32_t>(stmt.Int(column));
                }
                m_keys.push_back(slot);
            }
        }
    }
    // Step ends the loop on an error as well as after the last row; only this check tells a whole
    // read from one cut short.
    if (stmt.Failed())
        return false;
    if (equalTo && !inSql) {
        const std::size_t n = wanted.size();
        // Only rows are removed. Their slots and texts stay, so the key indexes of the remaining
        // rows still hold.
        std::erase_if(m_rows, [&](const Row &row) { return Compare(row, wanted, n) != 0; });
    }
    // SQLite's order is the open order unless texts hold surrogates (UTF-8 order is
    // not UTF-16's there) or a file holds values this table does not write.
    auto less = [this](const Row &a, const Row &b) {
        return KeyThenOidLess(a, b);
    };
    // By UTF-16 units U+1F600 (D83D DE00) comes before U+FF5E, but in UTF-8 its first byte F0 puts
    // it after EF. The comparison ends with the record id, so no two rows tie and std::sort need
    // not be stable. Sorting moves the small rows and leaves the keys in place.
    if (m_sorted && !std::is_sorted(m_rows.begin(), m_rows.end(), less))
        std::sort(m_rows.begin(), m_rows.end(), less);
    // The cursor starts on no record: Current gives 0 until a First or FirstEqual seek succeeds.
    m_cursor = m_rows.size();
    return true;
}

// Negative when the row stands before the values in the open order, with descending flags already
// applied. Only the leading properties are compared, so 0 means equal as far as the values go.
int CeTable::Compare(const Row &row, const std::vector<PropValue> &values, std::size_t count) const
{
    const std::u16string_view texts(m_texts);
    for (std::size_t i = 0; i < count && i < m_keySize && i < values.size(); ++i) {
        const KeySlot &slot = m_keys[row.key + i];
        const PropValue &value = values[i];
        const int c = CompareOne(KeyView{slot.present, slot.integer, texts.substr(slot.text, slot.length)},
                                 KeyView{value.present, value.integer, value.text}, m_order.props[i].propId,
                                 m_order.props[i].flags);
        if (c != 0)
            return c;
    }
    return 0;
}

// Compares whole keys. Neither row has to be in m_rows, which lets WriteRecordProps test a key
// before it is listed. In an unsorted table any two rows are equal.
int CeTable::Compare(const Row &a, const Row &b) const
{
    const std::u16string_view texts(m_texts);
    for (std::size_t i = 0; i < m_keySize; ++i) {
        const KeySlot &x = m_keys[a.key + i];
        const KeySlot &y = m_keys[b.key + i];
        const int c = CompareOne(KeyView{x.present, x.integer, texts.substr(x.text, x.length)},
                                 KeyView{y.present, y.integer, texts.substr(y.text, y.length)}, m_order.props[i].propId,
                                 m_order.props[i].flags);
        if (c != 0)
            return c;
    }
    return 0;
}

bool CeTable::KeyThenOidLess(const Row &a, const Row &b) const
{
    const int c = Compare(a, b);
    return c < 0 || (c == 0 && a.oid < b.oid);
}

// A row goes behind those with an equal key. For a rewritten record the old row must be gone from
// m_rows first, or it would be counted in the position.
std::size_t CeTable::InsertPosition(const Row &row) const
{
    if (!m_sorted)
        return m_rows.size();
    return static_cast<std::size_t>(
        std::upper_bound(m_rows.begin(), m_rows.end(), row, [this](const Row &a, const Row &b) { return KeyLess(a, b); }) -
        m_rows.begin());
}

ObjectId CeTable::Current() const
{
    return m_cursor < m_rows.size() ? m_rows[m_cursor].oid : 0;
}

ObjectId CeTable::Seek(cedb::Seek kind, const std::vector<PropValue> &values)
{
    switch (kind) {
    case Seek::First:
        if (m_rows.empty())
            return 0;
        m_cursor = 0;
        return Current();
    case Seek::Next:
        // This covers the last row and also a cursor on no record, whose index is already the row
        // count.
        if (m_cursor + 1 >= m_rows.size())
            return 0;
        ++m_cursor;
        return Current();
    case Seek::FirstEqual: {
        if (!m_sorted || values.empty() || values.size() > m_order.props.size())
            return 0;
        // The values are kept for later NextEqual calls, and are replaced even if no record
        // matches below.
        m_seekValues.assign(values.begin(), values.end());
        for (std::size_t i = 0; i < m_seekValues.size(); ++i) {
            m_seekValues[i].propId = m_order.props[i].propId;
            m_seekValues[i].present = true;
        }
        const std::size_t n = m_seekValues.size();
        // Rows sorted by the whole key are also sorted by its leading properties, so equal ones
        // lie together. With keys (1,5), (2,1), (2,9) and the single value 2, this finds index 1;
        // NextEqual then goes to 2 and after that returns 0.
        const auto found = std::lower_bound(
            m_rows.begin(), m_rows.end(), m_seekValues,
            [this, n](const Row &row, const std::vector<PropValue> &key) { return Compare(row, key, n) < 0; });
        if (found == m_rows.end() || Compare(*found, m_seekValues, n) != 0)
            return 0;
        m_cursor = static_cast<std::size_t>(found - m_rows.begin());
        return Current();
    }
    case Seek::NextEqual:
        if (m_seekValues.empty() || m_cursor + 1 >= m_rows.size() ||
            Compare(m_rows[m_cursor + 1], m_seekValues, m_seekValues.size()) != 0)
            return 0;
        ++m_cursor;
        return Current();
    }
    return 0;
}

bool CeTable::ReadRecordProps(const std::vector<std::uint32_t> &propIds, std::vector<PropValue> &values)
{
    const ObjectId oid = Current();
    if (oid == 0)
        return false;
    // Every value is first set to absent, because a property the record lacks has no row in
    // ce_props to say so.
    values.resize(propIds.size());
    for (std::size_t i = 0; i < propIds.size(); ++i) {
        values[i].propId = propIds[i];
        values[i].present = false;
        values[i].integer = 0;
        values[i].text.clear();
    }
    // The properties of the open order are kept with each record: no file read.
    if (m_sorted && ReadFromKey(m_rows[m_cursor], values))
        return true;
    const CeStatements::Loan loan = m_volume.Statements().Lend("SELECT propid, ival, sval FROM ce_props WHERE oid = ?");
    sql::PreparedStatement &read = *loan;
    read.Bind(1, oid);
    while (read.Step()) {
        const auto propId = static_cast<std::uint32_t>(read.Int(0));
        // The loop goes on after a match, so an id asked for twice is filled in both places.
        for (PropValue &value : values) {
            if (value.propId == propId)
                ReadColumn(read, TypeOf(propId) == CEVT_LPWSTR ? 2 : 1, value);
        }
    }
    return !read.Failed();
}

// May return false with some values already filled; ReadRecordProps then turns to the file.
bool CeTable::ReadFromKey(const Row &row, std::vector<PropValue> &values) const
{
    for (PropValue &value : values) {
        const auto found = std::find_if(m_order.props.begin(), m_order.props.end(),
                                        [&value](const SortProperty &p) { return p.propId == value.propId; });
        if (found == m_order.props.end())
            return false;
        // A key's slots follow the order's properties: with the row's key at 6, the order's second
        // property is slot 7.
        const KeySlot &slot = m_keys[row.key + static_cast<std::size_t>(found - m_order.props.begin())];
        value.present = slot.present;
        value.integer = slot.integer;
        value.text.assign(m_texts, slot.text, slot.length);
    }
    return true;
}

// Works in three stages: the new key is built and checked in memory, the record is written under a
// savepoint, and only then are the rows changed. All values are checked before the first stage, so
// a bad one leaves nothing to take back.
ObjectId CeTable::WriteRecordProps(ObjectId oid, const std::vector<PropValue> &values)
{
    for (const PropValue &value : values) {
        const auto type = TypeOf(value.propId);
        if ((type != CEVT_I4 && type != CEVT_LPWSTR) || value.text.size() > CeVolume::kMaxTextUnits)
            return 0;
    }
    // The row count stands for "no existing row". Only records among the loaded rows can be
    // rewritten, so a table opened with equalTo refuses the ids of others.
    std::size_t existing = m_rows.size();
    if (oid != 0) {
        existing = static_cast<std::size_t>(
            std::find_if(m_rows.begin(), m_rows.end(), [oid](const Row &r) { return r.oid == oid; }) - m_rows.begin());
        if (existing == m_rows.size())
            return 0;
    }
    // The record's new key goes after the others; it is taken back if the write fails.
    const std::size_t keysBefore = m_keys.size();
    const std::size_t textsBefore = m_texts.size();
    auto undo = [&] {
        m_keys.resize(keysBefore);
        m_texts.resize(textsBefore);
    };
    Row row{oid, keysBefore};
    // The new slots start as missing. A rewritten record then takes a copy of its old key, so
    // properties not given keep their values, and the old slots stay untouched in case of undo.
    m_keys.resize(keysBefore + m_keySize);
    if (existing < m_rows.size())
        std::copy_n(m_keys.begin() + static_cast<std::ptrdiff_t>(m_rows[existing].key), m_keySize,
                    m_keys.begin() + static_cast<std::ptrdiff_t>(row.key));
    for (const PropValue &value : values) {
        for (std::size_t i = 0; i < m_keySize; ++i) {
            if (m_order.props[i].propId == value.propId)
                m_keys[row.key + i] = Keep(value);
        }
    }
    // The record's own old row is skipped, or rewriting it with the same key would fail. Missing
    // values compare equal, so two records that both lack all the order's properties clash.
    if (m_sorted && (m_order.keyFlags & CEDB_SORT_UNIQUE)) {
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (i != existing && Compare(m_rows[i], row) == 0) {
                undo();
                return 0;
            }
        }
    }
    sqlite3 *db = m_volume.Handle();
    // A savepoint works inside a transaction from BeginWrites and starts one of its own when none
    // is open, so the record and its properties are written together in both cases.
    sqlite3_exec(db, "SAVEPOINT ce_write", nullptr, nullptr, nullptr);
    bool ok = true;
    if (oid == 0) {
        ok = Run(m_volume, "INSERT INTO ce_records(db) VALUES(?)", m_dbId);
        row.oid = static_cast<ObjectId>(sqlite3_last_insert_rowid(db));
    }
    const CeStatements::Loan loan =
        m_volume.Statements().Lend("INSERT OR REPLACE INTO ce_props(oid, propid, ival, sval) VALUES(?,?,?,?)");
    sql::PreparedStatement &write = *loan;
    ok = ok && static_cast<bool>(write);
    for (const PropValue &value : values) {
        if (!ok)
            break;
        // Both value columns are bound for each property, the unused one to NULL, so a row holds
        // either a number or a text. An earlier row with the same oid and propid is replaced.
        write.Bind(1, std::int64_t(row.oid)).Bind(2, std::int64_t(value.propId));
        if (TypeOf(value.propId) == CEVT_I4)
            write.Bind(3, std::int64_t(value.integer)).BindNull(4);
        else
            write.BindNull(3).Bind(4, std::u16string_view(value.text));
        ok = write.Run();
    }
    if (!ok) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, hence the RELEASE after
        // it. Earlier writes of an enclosing transaction are kept.
        sqlite3_exec(db, "ROLLBACK TO ce_write; RELEASE ce_write", nullptr, nullptr, nullptr);
        undo();
        return 0;
    }
    sqlite3_exec(db, "RELEASE ce_write", nullptr, nullptr, nullptr);
    // The id is noted before rows shift, since the index will no longer fit. If the rewritten
    // record is the current one, the cursor follows it to its new place.
    const ObjectId current = Current();
    if (existing < m_rows.size())
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(existing));
    const std::size_t at = InsertPosition(row);
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), row);
    // The cursor stays on the record it was on.
    m_cursor = m_rows.size();
    for (std::size_t i = 0; i < m_rows.size() && current; ++i) {
        if (m_rows[i].oid == current)
            m_cursor = i;
    }
    return m_rows[at].oid;
}

bool CeTable::DeleteRecord(ObjectId oid)
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [oid](const Row &r) { return r.oid == oid; });
    if (found == m_rows.end())
        return false;
    if (!Run(m_volume, "DELETE FROM ce_props WHERE oid = ?", oid) ||
        !Run(m_volume, "DELETE FROM ce_records WHERE oid = ?", oid))
        return false;
    // With four rows and the cursor at 2, deleting row 1 moves the cursor to 1, the same record;
    // deleting row 2 leaves it at 2, now the next record. With the cursor at 3, deleting row 3
    // leaves it at 3, the new row count, which means no record.
    const auto index = static_cast<std::size_t>(found - m_rows.begin());
    m_rows.erase(found);
    // As on the device the cursor moves to the record after the deleted one.
    if (m_cursor > index || m_cursor >= m_rows.size())
        m_cursor = m_cursor > index ? m_cursor - 1 : m_rows.size();
    return true;
}


} // namespace platform::cedb
