#pragma once
// A transaction guard: "begin;" now, "commit;" when asked, "rollback;" when it is
// destroyed still active (an exception left the block); a failing rollback never
// replaces the exception that ended the block.
#include "services/weather/sqlite3x/connection.h"

namespace sqlite3x {

class transaction {
public:
    explicit transaction(connection &con, bool start = true);
    ~transaction();
    transaction(const transaction &) = delete;
    transaction &operator=(const transaction &) = delete;

    void begin();
    void commit();
    void rollback();

private:
    connection &m_connection;
    bool m_active = false;
};

} // namespace sqlite3x
