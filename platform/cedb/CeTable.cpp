#include "platform/cedb/CeTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "platform/cedb/CeVolume.h"

namespace platform::cedb {

namespace {

void ReadColumn(const sql::PreparedStatement &stmt, int ivalColumn, PropValue &value)
{
    const int svalColumn = ivalColumn + 1;
    if (TypeOf(value.propId) == CEVT_LPWSTR) {
        value.present = !stmt.IsNull(svalColumn);
        if (value.present)
            value.text.assign(stmt.Text(svalColumn));
    } else {
        value.present = stmt.Type(ivalColumn) == sql::ColumnType::Integer;
        value.integer = static_cast<std::int32_t>(stmt.Int(ivalColumn));
    }
}

bool Run(sqlite3 *db, const char *text, std::int64_t a)
{
    return sql::PreparedStatement(db, text).Bind(1, a).Run();
}

} // namespace

CeTable::CeTable(sqlite3 *db, std::int64_t dbId, SortOrder order, bool sorted)
    : m_db(db), m_dbId(dbId), m_order(std::move(order)), m_sorted(sorted)
{
}

CeTable::~CeTable() = default;

bool CeTable::Load(const std::vector<PropValue> *equalTo)
{
    m_rows.clear();
    // The values as FirstEqual compares them.
    std::vector<PropValue> wanted;
    if (equalTo) {
        wanted.assign(equalTo->begin(), equalTo->end());
        for (std::size_t i = 0; i < wanted.size(); ++i) {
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
    // The order's properties are our own numbers, never outside text; values are bound.
    std::string sql;
    if (m_sorted && !m_order.props.empty()) {
        sql = "SELECT r.oid, p.propid, p.ival, p.sval FROM ce_records r";
        // Each fixed property as ReadColumn reads it: a string is any value but NULL,
        // as text; an integer a value of integer type, cut to 32 bits.
        for (std::size_t i = 0; i < fixed; ++i) {
            const std::string k = "k" + std::to_string(i);
            const std::string value = "?" + std::to_string(i + 2);
            sql += " JOIN ce_props " + k + " ON " + k + ".oid = r.oid AND " + k +
                   ".propid = " + std::to_string(m_order.props[i].propId);
            if (TypeOf(m_order.props[i].propId) == CEVT_LPWSTR)
                sql += " AND " + k + ".sval IS NOT NULL AND CAST(" + k + ".sval AS TEXT) = " + value;
            else
                sql += " AND typeof(" + k + ".ival) = 'integer' AND (" + k + ".ival & 4294967295) = " + value;
        }
        // The fixed properties are known: only the others are read.
        if (fixed < m_order.props.size()) {
            sql += " LEFT JOIN ce_props p ON p.oid = r.oid AND p.propid IN (";
            for (std::size_t i = fixed; i < m_order.props.size(); ++i)
                sql += (i > fixed ? "," : "") + std::to_string(m_order.props[i].propId);
            sql += ")";
        } else {
            sql = "SELECT r.oid, NULL, NULL, NULL" + sql.substr(sql.find(" FROM "));
        }
    } else {
        // Without a sort order only the records are needed. (A join on a condition that
        // is never true made SQLite walk every property of the volume for each record.)
        sql = "SELECT r.oid, NULL, NULL, NULL FROM ce_records r";
    }
    sql += " WHERE r.db = ?1 ORDER BY r.oid";
    sql::PreparedStatement stmt(m_db, sql);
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
    while (stmt.Step()) {
        const auto oid = static_cast<ObjectId>(stmt.Int(0));
        if (m_rows.empty() || m_rows.back().oid != oid) {
            Row row{oid, {}};
            row.key.resize(m_sorted ? m_order.props.size() : 0);
            for (std::size_t i = 0; i < row.key.size(); ++i) {
                row.key[i].propId = m_order.props[i].propId;
                if (i < fixed)
                    row.key[i] = wanted[i];
            }
            m_rows.push_back(std::move(row));
        }
        if (stmt.IsNull(1))
            continue;
        const auto propId = static_cast<std::uint32_t>(stmt.Int(1));
        for (std::size_t i = fixed; i < m_rows.back().key.size(); ++i) {
            PropValue &slot = m_rows.back().key[i];
            if (slot.propId == propId)
                ReadColumn(stmt, 2, slot);
        }
    }
    if (stmt.Failed())
        return false;
    if (equalTo && !inSql) {
        const std::size_t n = wanted.size();
        std::erase_if(m_rows, [&](const Row &row) { return Compare(row.key, wanted, n) != 0; });
    }
    if (m_sorted)
        std::stable_sort(m_rows.begin(), m_rows.end(), [this](const Row &a, const Row &b) { return KeyLess(a, b); });
    m_cursor = m_rows.size();
    return true;
}

int CeTable::Compare(const std::vector<PropValue> &a, const std::vector<PropValue> &b, std::size_t count) const
{
    for (std::size_t i = 0; i < count && i < a.size() && i < b.size(); ++i) {
        int c = 0;
        if (a[i].present != b[i].present) {
            c = a[i].present ? 1 : -1; // a missing value sorts first
        } else if (a[i].present) {
            if (TypeOf(a[i].propId) == CEVT_LPWSTR)
                c = a[i].text.compare(b[i].text);
            else
                c = a[i].integer < b[i].integer ? -1 : (a[i].integer > b[i].integer ? 1 : 0);
        }
        if (c != 0) {
            c = c < 0 ? -1 : 1;
            return (m_order.props[i].flags & CEDB_SORT_DESCENDING) ? -c : c;
        }
    }
    return 0;
}

bool CeTable::KeyLess(const Row &a, const Row &b) const
{
    return Compare(a.key, b.key, m_order.props.size()) < 0;
}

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
        if (m_cursor + 1 >= m_rows.size())
            return 0;
        ++m_cursor;
        return Current();
    case Seek::FirstEqual: {
        if (!m_sorted || values.empty() || values.size() > m_order.props.size())
            return 0;
        m_seekValues.assign(values.begin(), values.end());
        for (std::size_t i = 0; i < m_seekValues.size(); ++i) {
            m_seekValues[i].propId = m_order.props[i].propId;
            m_seekValues[i].present = true;
        }
        const std::size_t n = m_seekValues.size();
        const auto found = std::lower_bound(m_rows.begin(), m_rows.end(), m_seekValues,
                                            [this, n](const Row &row, const std::vector<PropValue> &key) {
                                                return Compare(row.key, key, n) < 0;
                                            });
        if (found == m_rows.end() || Compare(found->key, m_seekValues, n) != 0)
            return 0;
        m_cursor = static_cast<std::size_t>(found - m_rows.begin());
        return Current();
    }
    case Seek::NextEqual:
        if (m_seekValues.empty() || m_cursor + 1 >= m_rows.size() ||
            Compare(m_rows[m_cursor + 1].key, m_seekValues, m_seekValues.size()) != 0)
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
    values.resize(propIds.size());
    for (std::size_t i = 0; i < propIds.size(); ++i) {
        values[i].propId = propIds[i];
        values[i].present = false;
        values[i].integer = 0;
        values[i].text.clear();
    }
    // The properties of the open order are kept with each record: no file read.
    if (m_sorted && ReadFromKey(m_rows[m_cursor].key, values))
        return true;
    if (!m_read)
        m_read.emplace(m_db, "SELECT propid, ival, sval FROM ce_props WHERE oid = ?");
    sql::PreparedStatement &read = *m_read;
    read.Bind(1, oid);
    while (read.Step()) {
        const auto propId = static_cast<std::uint32_t>(read.Int(0));
        for (PropValue &value : values) {
            if (value.propId == propId)
                ReadColumn(read, 1, value);
        }
    }
    const bool ok = !read.Failed();
    read.Reset();
    return ok;
}

bool CeTable::ReadFromKey(const std::vector<PropValue> &key, std::vector<PropValue> &values)
{
    for (PropValue &value : values) {
        const auto found = std::find_if(key.begin(), key.end(),
                                        [&value](const PropValue &k) { return k.propId == value.propId; });
        if (found == key.end())
            return false;
        value = *found;
    }
    return true;
}

ObjectId CeTable::WriteRecordProps(ObjectId oid, const std::vector<PropValue> &values)
{
    for (const PropValue &value : values) {
        const auto type = TypeOf(value.propId);
        if ((type != CEVT_I4 && type != CEVT_LPWSTR) || value.text.size() > CeVolume::kMaxTextUnits)
            return 0;
    }
    std::size_t existing = m_rows.size();
    if (oid != 0) {
        existing = static_cast<std::size_t>(
            std::find_if(m_rows.begin(), m_rows.end(), [oid](const Row &r) { return r.oid == oid; }) - m_rows.begin());
        if (existing == m_rows.size())
            return 0;
    }
    Row row{oid, existing < m_rows.size() ? m_rows[existing].key : std::vector<PropValue>{}};
    if (row.key.empty() && m_sorted) {
        row.key.resize(m_order.props.size());
        for (std::size_t i = 0; i < row.key.size(); ++i)
            row.key[i].propId = m_order.props[i].propId;
    }
    for (const PropValue &value : values) {
        for (PropValue &slot : row.key) {
            if (slot.propId == value.propId)
                slot = value;
        }
    }
    if (m_sorted && (m_order.keyFlags & CEDB_SORT_UNIQUE)) {
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (i != existing && Compare(m_rows[i].key, row.key, m_order.props.size()) == 0)
                return 0;
        }
    }
    sqlite3_exec(m_db, "SAVEPOINT ce_write", nullptr, nullptr, nullptr);
    bool ok = true;
    if (oid == 0) {
        ok = Run(m_db, "INSERT INTO ce_records(db) VALUES(?)", m_dbId);
        row.oid = static_cast<ObjectId>(sqlite3_last_insert_rowid(m_db));
    }
    sql::PreparedStatement write(m_db, "INSERT OR REPLACE INTO ce_props(oid, propid, ival, sval) VALUES(?,?,?,?)");
    ok = ok && static_cast<bool>(write);
    for (const PropValue &value : values) {
        if (!ok)
            break;
        write.Bind(1, std::int64_t(row.oid)).Bind(2, std::int64_t(value.propId));
        if (TypeOf(value.propId) == CEVT_I4)
            write.Bind(3, std::int64_t(value.integer)).BindNull(4);
        else
            write.BindNull(3).Bind(4, std::u16string_view(value.text));
        ok = write.Run();
    }
    if (!ok) {
        sqlite3_exec(m_db, "ROLLBACK TO ce_write; RELEASE ce_write", nullptr, nullptr, nullptr);
        return 0;
    }
    sqlite3_exec(m_db, "RELEASE ce_write", nullptr, nullptr, nullptr);
    const ObjectId current = Current();
    if (existing < m_rows.size())
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(existing));
    const std::size_t at = InsertPosition(row);
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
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
    if (!Run(m_db, "DELETE FROM ce_props WHERE oid = ?", oid) || !Run(m_db, "DELETE FROM ce_records WHERE oid = ?", oid))
        return false;
    const auto index = static_cast<std::size_t>(found - m_rows.begin());
    m_rows.erase(found);
    // As on the device the cursor moves to the record after the deleted one.
    if (m_cursor > index || m_cursor >= m_rows.size())
        m_cursor = m_cursor > index ? m_cursor - 1 : m_rows.size();
    return true;
}


} // namespace platform::cedb
