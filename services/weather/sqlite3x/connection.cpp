/*
 * Owns one SQLite handle from open to close and turns failures into database_error. Opening again
 * replaces the former database, and the destructor closes whatever is still open. The
 * executenonquery overloads prepare a command for a single run.
 */
#include "services/weather/sqlite3x/connection.h"

#include "platform/text/Utf.h"
#include "services/weather/sqlite3x/command.h"
#include "services/weather/sqlite3x/database_error.h"

namespace sqlite3x {

connection::~connection()
{
    close();
}

void connection::open(const char16_t *path, platform::sql::OpenMode mode)
{
    // The old handle goes first, so a failed open leaves the connection closed, not on its former
    // database.
    close();
    platform::sql::Database *db = nullptr;
    const int result = platform::sql::Open16(path ? std::u16string_view(path) : std::u16string_view(), &db, mode);
    if (result != platform::sql::SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and that handle still has to be
        // closed.
        if (db)
            platform::sql::Close(db);
        throw database_error("unable to open database");
    }
    m_db = db;
}

int connection::close()
{
    // Closing twice is allowed: the second call finds no handle and answers SQLITE_OK.
    if (!m_db)
        return platform::sql::SQLITE_OK;
    const int result = platform::sql::Close(m_db);
    m_db = nullptr;
    return result;
}

std::string connection::errormessage() const
{
    return platform::text::ToUtf8(platform::sql::ErrorMessage(m_db));
}

void connection::setbusytimeout(int milliseconds)
{
    if (!m_db)
        throw database_error("database is not open");
    if (platform::sql::BusyTimeout(m_db, milliseconds) != platform::sql::SQLITE_OK)
        throw database_error(errormessage());
}

void connection::executenonquery(const char16_t *sql)
{
    if (!m_db)
        throw database_error("database is not open");
    // The temporary command lasts until the end of this statement, so its SQL is finalized before
    // the function returns.
    command(*this, sql).executenonquery();
}

void connection::executenonquery(const Bstrlib::BString &sql)
{
    if (!m_db)
        throw database_error("database is not open");
    command(*this, sql).executenonquery();
}

} // namespace sqlite3x
