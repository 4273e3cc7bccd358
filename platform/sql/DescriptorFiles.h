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
// files below the device root (the store, its "-journal" and "-wal") opened,
// looked at and removed through the file door: walked to from the root with no
// link followed, checked a regular file on its descriptor, never waited on as a
// FIFO; the store itself is never mapped. Its "-shm", the index the processes
// share and the one file SQLite maps, is never beside it: it is kept in the host's
// shared memory folder, named by the store's device and inode (SharedIndexFile),
// so a copy over the device root cannot cut it under the mapping.
#include <string>

struct stat;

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

// The host file that holds the shared index of the store `store` is (by its
// device and inode), for every process that writes it. One left by a process that
// ended without closing is reset by the store's next first connection.
std::string SharedIndexFile(const struct stat &store);

} // namespace platform::sql
