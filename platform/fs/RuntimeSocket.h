#pragma once
// The Unix sockets that the processes of one user listen on in the runtime folder:
// "power/q-<pid>-<queue>.sock" for power queues and "windows/<pid>.sock" for window
// servers. A process ended by a signal leaves its sockets behind; the next process
// that listens sweeps the sockets of every process that has ended.
#include <string>

struct sockaddr_un;

namespace platform::fs {

// The address of the socket at `path`; false when the path does not fit.
bool FillSocketAddress(const std::string &path, sockaddr_un &address);

// Removes from `folder` each socket whose name's first number is the id of a process
// that no longer exists. A running process's socket, one whose process cannot be
// asked (another user's), and whatever is not a socket stay.
void SweepEndedSockets(const std::string &folder);

// Sweeps both socket folders of the runtime folder, once per process and runtime
// folder; called by whatever is about to listen there.
void SweepEndedRuntimeSockets();

} // namespace platform::fs
