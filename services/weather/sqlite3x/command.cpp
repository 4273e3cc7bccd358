/*
 * Prepares one SQL statement, binds its parameters and runs it through readers. The usual order is
 * construct, bind, then executereader or one of the two shortcuts, which open a reader, step once
 * and close it. Readers point back to the command, and the command refers to its connection, so
 * each must outlive the one that uses it.
 */
#include "services/weather/sqlite3x/command.h"

#include "services/weather/sqlite3x/database_error.h"
#include "services/weather/sqlite3x/reader.h"

namespace sqlite3x {

command::command(connection &con, const char16_t *sql) : m_connection(con)
{
    if (!con.isopen())
        throw database_error("database is not open");
    // SQLite reports success with a null statement for text that holds no SQL, such as a lone
    // comment, so the pointer is tested too.
    if (platform::sql::Prepare16(con.db(), sql, -1, &m_statement) != platform::sql::SQLITE_OK || !m_statement) {
        // Copied before Finalize, which is a further SQLite call and may replace the message. The
        // destructor does not run for a constructor that throws, so the statement is finalized
        // here.
        const std::string message = con.errormessage();
        platform::sql::Finalize(m_statement);
        throw database_error(message);
    }
    m_columns = platform::sql::ColumnCount(m_statement);
}

command::command(connection &con, const Bstrlib::BString &sql) : m_connection(con)
{
    if (!con.isopen())
        throw database_error("database is not open");
    // The length is in bytes, two for each UTF-16 unit: 10 units give 20.
    if (platform::sql::Prepare16(con.db(), sql, sql.length() * 2, &m_statement) != platform::sql::SQLITE_OK ||
        !m_statement) {
        const std::string message = con.errormessage();
        platform::sql::Finalize(m_statement);
        throw database_error(message);
    }
    m_columns = platform::sql::ColumnCount(m_statement);
}

command::~command()
{
    platform::sql::Finalize(m_statement);
}

void command::check(int result)
{
    if (result != platform::sql::SQLITE_OK)
        throw database_error(m_connection.errormessage());
}

void command::bind(int index, std::int32_t value)
{
    check(platform::sql::BindInt64(m_statement, index, static_cast<std::int64_t>(value)));
}

void command::bind(int index, std::int64_t value)
{
    check(platform::sql::BindInt64(m_statement, index, value));
}

void command::bind(int index, const Bstrlib::BString &value)
{
    check(platform::sql::BindText16(m_statement, index, value.view().data(), value.length() * 2));
}

reader command::executereader()
{
    return reader(this);
}

void command::executenonquery()
{
    reader rows = executereader();
    rows.read();
    // Closing resets the statement, so it can be bound and run again; if read throws, the reader's
    // destructor does this.
    rows.close();
}

std::optional<std::int64_t> command::executeint64()
{
    reader rows = executereader();
    std::optional<std::int64_t> value;
    // No row leaves the optional empty, whereas a NULL in the column is read by SQLite as 0.
    if (rows.read())
        value = rows.getint64(0);
    rows.close();
    return value;
}

} // namespace sqlite3x
