#pragma once
// A prepared statement with positional parameters (from 1). Readers opened on it
// share the statement; it is reset when the last of them closes, so it can run again.
#include <cstdint>
#include <optional>

#include "foundation/BString.h"
#include "services/weather/sqlite3x/connection.h"

namespace sqlite3x {

class reader;

class command {
public:
    command(connection &con, const char16_t *sql);
    command(connection &con, const Bstrlib::BString &sql);
    ~command();
    command(const command &) = delete;
    command &operator=(const command &) = delete;

    // Every integer is bound as 64 bits.
    void bind(int index, std::int32_t value);
    void bind(int index, std::int64_t value);
    void bind(int index, const Bstrlib::BString &value);

    reader executereader();
    // Runs once; rows are ignored.
    void executenonquery();
    // Column 0 of the first row, or nothing.
    std::optional<std::int64_t> executeint64();

    int columncount() const noexcept { return m_columns; }

private:
    friend class reader;
    void check(int result);

    connection &m_connection;
    platform::sql::Statement *m_statement = nullptr;
    int m_columns = 0;
    int m_readers = 0;
};

} // namespace sqlite3x
