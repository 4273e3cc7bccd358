#pragma once
// SQLite's file layer for a store that is only read: the store is read from the
// descriptor the file door checked, with pread, never mapped, so a store cut or
// rewritten under its reader is a short read (SQLITE_IOERR_SHORT_READ, or a page
// SQLite finds corrupt) that the query reports, never a signal. A store in the
// write-ahead format is read too: its "-wal" file, when there is one, is read
// through the door the same way, and its index is kept in the connection's own
// memory (the connection holds the store exclusively; no "-shm" file is made).
// Nothing is ever written, locked, looked for or removed by name.
//
// A store that is written goes through the written layer: SQLite's own file
// layer (pread and pwrite, its locks shared by every process), with each of its
// files below the device root (the store, its "-journal", "-wal" and "-shm")
// opened, looked at and removed through the file door: walked to from the root
// with no link followed, checked a regular file on its descriptor, never waited
// on as a FIFO. The store itself is never mapped; its "-shm" is mapped by SQLite
// only once its size is checked (the index the processes share).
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

// The written layer's name, for sqlite3_open_v2 with the store's host path.
const char *WrittenLayer();

} // namespace platform::sql
