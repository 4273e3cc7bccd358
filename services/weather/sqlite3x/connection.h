#pragma once
// A database connection of the SQL access layer (UTF-16 throughout). The handle
// is null while closed.
#include <cstdint>

#include "foundation/BString.h"
#include "platform/sql/Sqlite16.h"

namespace sqlite3x {

class connection {
public:
    connection() = default;
    ~connection();
    connection(const connection &) = delete;
    connection &operator=(const connection &) = delete;

    // A device path. Throws database_error "unable to open database".
    void open(const char16_t *path, platform::sql::OpenMode mode = platform::sql::OpenMode::ReadWriteCreate);
    // SQLite's result; never throws.
    int close();
    void setbusytimeout(int milliseconds);
    void executenonquery(const char16_t *sql);
    void executenonquery(const Bstrlib::BString &sql);

    bool isopen() const noexcept { return m_db != nullptr; }
    platform::sql::Database *db() const noexcept { return m_db; }
    // SQLite's message for the last failure, as a database_error text.
    std::string errormessage() const;

private:
    platform::sql::Database *m_db = nullptr;
};

} // namespace sqlite3x
