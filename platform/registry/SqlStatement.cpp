/*
 * Wraps one prepared statement through its cycle of bind, step, read columns and reset. A failed
 * bind or step is remembered in m_failed, so binds can be chained unchecked: Step then refuses to
 * run until Reset clears the flag.
 */
#include "platform/registry/SqlStatement.h"

#include <sqlite3.h>

namespace platform::registry {

SqlStatement::SqlStatement(sqlite3 *db, const char *sql)
{
    // On failure m_stmt stays null; binds then do nothing, Step returns false, and finalizing null
    // is a no-op.
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        m_stmt = nullptr;
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_stmt);
}

SqlStatement &SqlStatement::Bind(int index, std::int64_t value)
{
    if (m_stmt && sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        m_failed = true;
    return *this;
}

SqlStatement &SqlStatement::Bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT: callers pass views of temporaries.
    if (m_stmt && sqlite3_bind_text(m_stmt, index, text.data() ? text.data() : "", int(text.size()),
                                    SQLITE_TRANSIENT) != SQLITE_OK)
        m_failed = true;
    return *this;
}

SqlStatement &SqlStatement::BindBlob(int index, const std::uint8_t *data, std::uint32_t size)
{
    // An empty blob must stay a blob: binding a null pointer would store NULL.
    static const std::uint8_t empty = 0;
    if (m_stmt && sqlite3_bind_blob(m_stmt, index, size ? data : &empty, int(size), SQLITE_TRANSIENT) != SQLITE_OK)
        m_failed = true;
    return *this;
}

bool SqlStatement::Step()
{
    if (!m_stmt || m_failed)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // Separates an error from the normal end, since both return false.
    if (rc != SQLITE_DONE)
        m_failed = true;
    return false;
}

bool SqlStatement::Run()
{
    Step();
    // Read before Reset, which clears m_failed.
    const bool ok = m_stmt && !m_failed;
    Reset();
    return ok;
}

void SqlStatement::Reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        // sqlite3_reset keeps the bound values; clearing them stops one use's parameters from
        // leaking into the next.
        sqlite3_clear_bindings(m_stmt);
    }
    m_failed = false;
}

std::int64_t SqlStatement::Int(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string_view SqlStatement::Text(int column) const
{
    // The text is fetched before its byte count, because fetching may convert the column. The view
    // points into SQLite's memory and ends with the next Step or Reset.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

void SqlStatement::Blob(int column, std::vector<std::uint8_t> &out) const
{
    const auto *data = static_cast<const std::uint8_t *>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    // NULL and an empty blob both give an empty vector; IsNull tells them apart.
    out.assign(data, data + (data ? size : 0));
}

bool SqlStatement::IsNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

} // namespace platform::registry
