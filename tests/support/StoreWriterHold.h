#pragma once
// Another writer's lock on an SQLite store file (a message store, the registry), as
// a second connection holds it: taken when made, held until released. A test that
// uses it links SQLite.
#include <sqlite3.h>

#include <string>

namespace testsupport {

class StoreWriterHold {
public:
    explicit StoreWriterHold(const std::string &file)
    {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            m_held = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~StoreWriterHold()
    {
        Release();
        sqlite3_close(m_db);
    }
    StoreWriterHold(const StoreWriterHold &) = delete;
    StoreWriterHold &operator=(const StoreWriterHold &) = delete;

    bool Held() const { return m_held; }
    void Release()
    {
        if (m_held)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_held = false;
};

} // namespace testsupport
