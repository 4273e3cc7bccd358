#pragma once
// Whole-file locks between processes (flock): the lock belongs to the open file,
// so the kernel drops it with the last descriptor of a process that died.
#include <string>

namespace platform::fs {

// flock(2), tried again while a signal interrupts it: 0, or -1 with errno set.
int Flock(int fd, int operation) noexcept;
// Waits for the exclusive lock on an open descriptor: the descriptor, or -1 when
// it was -1 or cannot be locked (it is then closed).
int HoldExclusive(int fd) noexcept;
// Opens a regular file by its host path (made, mode 0600, when missing; closed on
// exec) through OpenFile: no link at its place (nor, below the device root, on the
// way from the root) followed, no FIFO there waited on;
// the descriptor, unlocked, or -1 (a link, a FIFO, a device, a folder or a file
// with a second name is refused).
int OpenLockFile(const std::string &hostPath) noexcept;
// OpenLockFile, then waits for the file's exclusive lock: the descriptor, or -1.
int OpenExclusive(const std::string &hostPath) noexcept;

} // namespace platform::fs
