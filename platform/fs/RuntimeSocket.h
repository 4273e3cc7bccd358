#pragma once
// The Unix sockets that the processes of one user listen on in the runtime folder:
// "power/q-<pid>-<queue>.sock" for power queues and "windows/<pid>.sock" for window
// servers. A process ended by a signal leaves its sockets behind; the next process
// that listens sweeps the sockets of every process that has ended.
#include <string>
#include <string_view>

struct sockaddr_un;

namespace platform::fs {

// The address of the socket at `path`; false when the path does not fit.
bool FillSocketAddress(const std::string &path, sockaddr_un &address);

// Removes from `folder` each socket whose name's first number is the id of a process
// that no longer exists. A running process's socket, another user's, and whatever is
// not a socket (a file, a link) stay. The folder itself must be a real folder, not a
// link: a linked one is left alone, so the sweep cannot reach another folder.
void SweepEndedSockets(const std::string &folder);

// Removes the one entry `name` ("123.sock") of the runtime folder's `subfolder`
// ("windows") when it is a socket of this user left by a process that has ended
// (this process's own id counts as ended: its name is about to be taken again).
// Nothing on the way is followed through a link. True when it was removed.
bool RemoveEndedSocket(std::string_view subfolder, const std::string &name);

// Sweeps both socket folders of the runtime folder, once per process and runtime
// folder; called by whatever is about to listen there.
void SweepEndedRuntimeSockets();

} // namespace platform::fs
