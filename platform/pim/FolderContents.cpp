/*
 * Serves one folder's messages as a table read from front to back. Load takes a snapshot of the
 * matching ids under the connection's lock and puts the cursor m_next at its start; QueryRows
 * moves the cursor on, handing out rows that ReadPage fetched for the ids ahead of it. Sorting
 * takes a new snapshot, while a change of columns keeps snapshot and cursor and only drops the
 * rows read ahead.
 */
#include "platform/pim/FolderContents.h"

#include "platform/pim/MessageRows.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace platform::pim::messagedb {

FolderContents::FolderContents(sqlite3 *db, std::recursive_mutex &mutex, std::int64_t folder, std::uint32_t sortTag,
                               bool descending)
    : m_db(db), m_mutex(mutex), m_folder(folder)
{
    Load(SortColumn(sortTag), descending);
}

std::int32_t FolderContents::SortTable(std::uint32_t tag, bool descending)
{
    Load(SortColumn(tag), descending);
    return S_OK_;
}

std::int32_t FolderContents::SetColumns(const std::vector<std::uint32_t> &tags)
{
    m_columns = tags;
    // Rows read ahead hold the old columns. The cursor stays, so with 10 rows taken the next page
    // starts at the eleventh.
    DropPage();
    return S_OK_;
}

std::int32_t FolderContents::GetRowCount(std::uint32_t &count)
{
    // The rows still to be read, not the total: 600 listed and 256 taken give 344.
    count = std::uint32_t(m_rows.size() - m_next);
    return S_OK_;
}

std::int32_t FolderContents::QueryRows(std::uint32_t count, std::vector<PropRow> &rows)
{
    rows.clear();
    if (count > kMaxRowsPerQuery)
        count = kMaxRowsPerQuery;
    while (rows.size() < count && m_next < m_rows.size()) {
        // Also true after DropPage, when both are 0, so the next row wanted reads a page.
        if (m_pageNext == m_page.size())
            ReadPage();
        rows.push_back(std::move(m_page[m_pageNext++]));
        ++m_next;
    }
    return S_OK_;
}

void FolderContents::Load(const char *column, bool descending)
{
    std::string sql = "SELECT id FROM messages WHERE folder = ? AND queued = 0 ORDER BY ";
    if (column) {
        sql += column;
        // Equal keys stay in table order.
        sql += descending ? " DESC, id ASC" : " ASC, id ASC";
    } else {
        sql += "id";
    }
    std::lock_guard lock(m_mutex);
    Statement s(m_db, sql);
    s.Bind(1, m_folder);
    m_rows.clear();
    while (s.Step())
        m_rows.push_back(s.Int(0));
    m_next = 0;
    DropPage();
}

void FolderContents::DropPage()
{
    m_page.clear();
    m_pageNext = 0;
}

void FolderContents::ReadPage()
{
    const std::size_t first = m_next;
    // QueryRows calls this only with rows left, so count is at least 1 and the statement's first
    // placeholder gets its id.
    const std::size_t count = std::min(kPageRows, m_rows.size() - first);
    std::lock_guard lock(m_mutex);
    std::string sql = std::string("SELECT ") + kMessageColumns + ", id FROM messages WHERE id IN (?";
    for (std::size_t i = 1; i < count; ++i)
        sql += ", ?";
    sql += ")";
    Statement s(m_db, sql);
    for (std::size_t i = 0; i < count; ++i)
        s.Bind(int(i) + 1, m_rows[first + i]);
    // IN promises no order of its results, so each id is mapped to its place in the snapshot's
    // order.
    std::unordered_map<std::int64_t, std::size_t> at;
    at.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        at.emplace(m_rows[first + i], i);
    m_page.assign(count, PropRow());
    std::vector<bool> found(count, false);
    while (s.Step()) {
        // Column 8 is the id, appended after the columns 0 to 7 of kMessageColumns.
        const auto where = at.find(s.Int(8));
        if (where == at.end())
            continue;
        FillMessageProps(s, where->first, m_columns, m_page[where->second]);
        found[where->second] = true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (found[i])
            continue;
        // Deleted since the snapshot: the identifier alone.
        for (const std::uint32_t tag : m_columns)
            m_page[i].push_back(tag == PR_ENTRYID ? BytesValue(tag, MakeId(Kind::Message, m_rows[first + i]))
                                                  : MissingValue(tag));
    }
    m_pageNext = 0;
}

} // namespace platform::pim::messagedb
