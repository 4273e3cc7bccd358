/*
 * Wraps one compiled SQLite statement and turns each call's result code into a single remembered
 * failure. Binds and steps pass their codes through Check, and Fail stores the first bad one,
 * after which Step refuses to run until Reset. The usual path is construct, bind, Step while it
 * gives rows and read columns between steps, or Run for statements whose rows don't matter. The
 * handle is null after a failed prepare, so the binds, Step and the column readers test it before
 * calling SQLite.
 */
#include "platform/sql/PreparedStatement.h"

#include <sqlite3.h>

#include <utility>

namespace platform::sql {

PreparedStatement::PreparedStatement(sqlite3 *db, std::string_view sql) : m_db(db)
{
    // The length is passed, so the view needs no terminator.
    const int code = sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &m_stmt, nullptr);
    if (code != SQLITE_OK) {
        // After an error the handle is null and finalising it does nothing, so the connection's
        // message is still the prepare's when Fail reads it.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        Fail(code);
    } else if (!m_stmt) {
        // SQLite answers SQLITE_OK with a null handle for text such as "-- note", so the
        // connection holds no error message and both fields are set by hand.
        m_errorCode = SQLITE_MISUSE;
        m_errorMessage = "no statement in the text";
    }
    m_prepareFailed = m_stmt == nullptr;
}

PreparedStatement::~PreparedStatement()
{
    sqlite3_finalize(m_stmt);
}

// The source's handle becomes null, so one destructor finalises the statement, not two.
PreparedStatement::PreparedStatement(PreparedStatement &&other) noexcept
    : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)), m_errorCode(other.m_errorCode),
      m_errorMessage(std::move(other.m_errorMessage)), m_prepareFailed(other.m_prepareFailed)
{
}

PreparedStatement &PreparedStatement::operator=(PreparedStatement &&other) noexcept
{
    // Without this test, a self-move would finalise the statement and then keep the dead handle.
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_errorCode = other.m_errorCode;
        m_errorMessage = std::move(other.m_errorMessage);
        m_prepareFailed = other.m_prepareFailed;
    }
    return *this;
}

void PreparedStatement::Fail(int code)
{
    // Later errors are often consequences of the first, so they don't replace it.
    if (m_errorCode != 0)
        return;
    m_errorCode = code;
    // The connection's message is this failure's only while nothing else ran on it.
    const char *message = m_db ? sqlite3_errmsg(m_db) : nullptr;
    m_errorMessage = message ? message : sqlite3_errstr(code);
}

bool PreparedStatement::Check(int code)
{
    // SQLITE_ROW (100) and SQLITE_DONE (101) are non-zero but are normal answers of a step.
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE)
        return true;
    Fail(code);
    return false;
}

PreparedStatement &PreparedStatement::Bind(int index, std::int64_t value)
{
    if (m_stmt)
        Check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

PreparedStatement &PreparedStatement::Bind(int index, std::string_view utf8)
{
    // A default-made view has a null pointer, which SQLite would bind as NULL; the literal keeps
    // it an empty text.
    if (m_stmt)
        Check(sqlite3_bind_text(m_stmt, index, utf8.data() ? utf8.data() : "", int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

PreparedStatement &PreparedStatement::Bind(int index, std::u16string_view text)
{
    // The length is in bytes: u"abc" passes 6.
    if (m_stmt)
        Check(sqlite3_bind_text16(m_stmt, index, text.data() ? text.data() : u"", int(text.size() * sizeof(char16_t)),
                                  SQLITE_TRANSIENT));
    return *this;
}

PreparedStatement &PreparedStatement::BindBlob(int index, const void *data, std::size_t size)
{
    // Binding a null pointer would store NULL.
    static const unsigned char empty = 0;
    if (m_stmt)
        Check(sqlite3_bind_blob64(m_stmt, index, size ? data : &empty, sqlite3_uint64(size), SQLITE_TRANSIENT));
    return *this;
}

PreparedStatement &PreparedStatement::BindNull(int index)
{
    if (m_stmt)
        Check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

bool PreparedStatement::Step()
{
    // A failed bind stops the step here; otherwise the statement would run with that parameter
    // read as NULL.
    if (!m_stmt || Failed())
        return false;
    const int code = sqlite3_step(m_stmt);
    Check(code);
    // False covers both the end of the rows and an error; Failed tells them apart.
    return code == SQLITE_ROW;
}

bool PreparedStatement::Run()
{
    Step();
    // Taken before Reset, which clears the failure this answer rests on.
    const bool ok = !Failed();
    Reset();
    return ok;
}

void PreparedStatement::Reset()
{
    // A failed prepare has no statement to reset, and its error must outlast this call.
    if (m_prepareFailed)
        return;
    // The result repeats the last step's error, which Check has already seen, so it is ignored.
    // Resetting keeps the bindings, hence the separate clear.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_errorCode = 0;
    m_errorMessage.clear();
}

ColumnType PreparedStatement::Type(int column) const
{
    switch (m_stmt ? sqlite3_column_type(m_stmt, column) : SQLITE_NULL) {
    case SQLITE_INTEGER: return ColumnType::Integer;
    case SQLITE_FLOAT: return ColumnType::Float;
    case SQLITE_TEXT: return ColumnType::Text;
    case SQLITE_BLOB: return ColumnType::Blob;
    default: return ColumnType::Null;
    }
}

std::int64_t PreparedStatement::Int(int column) const
{
    // An SQL NULL also reads as 0; IsNull tells it from a stored zero.
    return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0;
}

std::string_view PreparedStatement::Utf8(int column) const
{
    const auto *text = m_stmt ? reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)) : nullptr;
    // The length is asked after the text, because fetching the text may convert the value and the
    // count must be of the converted form.
    return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

std::u16string_view PreparedStatement::Text(int column) const
{
    const auto *text = m_stmt ? static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, column)) : nullptr;
    return text ? std::u16string_view(text, std::size_t(sqlite3_column_bytes16(m_stmt, column)) / sizeof(char16_t))
                : std::u16string_view();
}

std::string_view PreparedStatement::Blob(int column) const
{
    const auto *data = m_stmt ? static_cast<const char *>(sqlite3_column_blob(m_stmt, column)) : nullptr;
    // SQLite gives a null pointer for a blob of no bytes, so it reads like NULL here; Type still
    // tells them apart.
    return data ? std::string_view(data, std::size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

} // namespace platform::sql
