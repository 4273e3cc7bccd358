#pragma once
// The private folder where the processes of one user meet: window sockets, the
// registered message table, named mutexes, power queues and device state. It is
// TRELIN_RUNTIME_DIR when set (tests use temporary ones), else
// $XDG_RUNTIME_DIR/trelin, else /tmp/trelin-<uid>. Created with mode 0700; a folder
// that belongs to another user or that others may enter is refused.
#include <string>
#include <string_view>

namespace platform::process {

// The folder's path; throws std::runtime_error ("RuntimeFolder: ..." naming the
// folder) when it cannot be made or is not private.
std::string RuntimeFolder();
// A path inside the folder (a subfolder is created, mode 0700, when the name has one).
std::string RuntimePath(std::string_view name);

// Replaces the folder for this process; an empty path returns to the environment's
// choice. State kept per folder (registered messages, sockets) follows the change.
void SetRuntimeFolder(std::string path);
// Changes whenever SetRuntimeFolder is called.
unsigned RuntimeFolderGeneration();

} // namespace platform::process
