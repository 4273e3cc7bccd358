#pragma once
// SQLite's file layer for a store that is only read: the store is read from the
// descriptor the file door checked, with pread, never mapped, so a store cut or
// rewritten under its reader is a short read (SQLITE_IOERR_SHORT_READ, or a page
// SQLite finds corrupt) that the query reports, never a signal. A store in the
// write-ahead format is read too: its "-wal" file, when there is one, is read
// through the door the same way, and its index is kept in the connection's own
// memory (the connection holds the store exclusively; no "-shm" file is made).
// Nothing is ever written, locked, looked for or removed by name.
#include <string>

namespace platform::sql {

// The layer's name, for sqlite3_open_v2.
const char *DescriptorLayer();

// The name under which the layer opens `fd` (a checked, readable descriptor of
// the store at `hostPath`, taken over): closed with the store, or by
// ForgetDescriptor when SQLite never took it.
std::string NameDescriptor(int fd, const std::string &hostPath);

// Called once sqlite3_open_v2 has returned, whatever it returned.
void ForgetDescriptor(const std::string &name);

} // namespace platform::sql
