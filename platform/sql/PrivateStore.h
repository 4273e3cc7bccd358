#pragma once
// The one door to SQLite's files: every store (a database of the device root, or of
// a folder a caller chose) is opened here and nowhere else. A store that is
// written is made, when missing, mode 0600 before SQLite first writes to it, and
// neither the file nor SQLite follows a link planted at its place or waits on a
// FIFO there; a folder on the way below the device root may not be a link either.
// A store that is only read may be a link that stays inside the device root, but
// never one that leads out of it, a FIFO, a device or a folder; it is read, in
// either journal format and at any size, through the descriptor that was checked
// and never mapped, so a store cut or rewritten under its reader is an error its
// queries report.
#include <string>

struct sqlite3;

namespace platform::sql {

struct PrivateStore {
    // The open connection, or null with `error` saying why and `code` SQLite's
    // result (SQLITE_CANTOPEN for a file refused here); `fresh` tells whether
    // the file was made just now.
    sqlite3 *db = nullptr;
    bool fresh = false;
    std::string error;
    int code = 0;
};

struct StoreOptions {
    bool create = true;     // a missing store is made; else it is refused
    bool readOnly = false;  // read only (never made, never has its mode changed)
    bool serialized = true; // SQLITE_OPEN_FULLMUTEX, else SQLITE_OPEN_NOMUTEX
    bool writeAhead = true; // a 5 s busy time-out and the write-ahead journal, set here
};

PrivateStore OpenPrivateStore(const std::string &hostPath, const StoreOptions &options);
// Made when missing, read and written, with the write-ahead journal.
PrivateStore OpenPrivateStore(const std::string &hostPath, bool serialized = true);

// A store that lives in memory only, for work that keeps nothing; null when even
// that could not be made.
sqlite3 *OpenMemoryStore();

} // namespace platform::sql
