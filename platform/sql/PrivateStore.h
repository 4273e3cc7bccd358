#pragma once
// Opens (making it when missing) an SQLite store file that only this user may
// read: the file is made mode 0600 before SQLite first writes to it, and neither
// the file nor SQLite follows a link planted at its place or waits on a FIFO there.
#include <string>

struct sqlite3;

namespace platform::sql {

struct PrivateStore {
    // The open connection (busy time-out set, write-ahead journal), or null with
    // `error` saying why; `fresh` tells whether the file was made just now.
    sqlite3 *db = nullptr;
    bool fresh = false;
    std::string error;
};

// SQLITE_OPEN_FULLMUTEX is added to the flags when asked (`serialized`).
PrivateStore OpenPrivateStore(const std::string &hostPath, bool serialized = true);

} // namespace platform::sql
