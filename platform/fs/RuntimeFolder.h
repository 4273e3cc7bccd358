#pragma once
// The private folder where the processes of one user meet: window sockets, the
// registered message table, named mutexes, power queues and device state. It is
// TRELIN_RUNTIME_DIR when set (tests use temporary ones), else
// $XDG_RUNTIME_DIR/trelin, else /tmp/trelin-<uid>. An XDG_RUNTIME_DIR that names no
// folder (a login that has ended) counts as unset, with a warning on the debug
// output. Created with mode 0700; a folder that belongs to another user or that
// others may enter is refused.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/fs/FileKind.h"

namespace platform::fs {

// The folder's path; throws std::runtime_error ("RuntimeFolder: ..." naming the
// folder) when it cannot be made or is not private.
std::string RuntimeFolder();
// A path inside the folder (a subfolder is created, mode 0700, when the name has one).
std::string RuntimePath(std::string_view name);

// Opens a file of the folder ("state/power.log") as platform::fs::OpenBelow does:
// its subfolders are made as for RuntimePath, then nothing on the way may be a
// link, and only a regular file is opened. -1 when refused; throws as
// RuntimeFolder does.
int OpenRuntimeFile(std::string_view name, const OpenOptions &options);

// Any name as one file name inside the folder: letters, digits, '-' and '_' stay, every
// other unit becomes %XXXX, so no name ("SYSTEM/ShellAPIReady", "../x") can leave it.
std::string SafeFileName(std::u16string_view name);

// The folder the override or the environment names, without making it.
std::string ChosenRuntimeFolder();

// A Unix socket's path holds at most this many bytes.
inline constexpr std::size_t kSocketPathLimit = 107;
// The longest name a socket of this layer takes below the folder:
// "/power/q-<pid>-<queue>.sock" with a process id of 7 digits (the kernel's limit)
// and a queue number of 10.
inline constexpr std::size_t kLongestSocketName = 32;
// Throws std::runtime_error naming the folder and both lengths when the folder's
// path leaves too little room for the sockets kept in it.
void RequireSocketRoom();

// Replaces the folder for this process; an empty path returns to the environment's
// choice. State kept per folder (registered messages, sockets) follows the change.
void SetRuntimeFolder(std::string path);
// Changes whenever SetRuntimeFolder is called.
unsigned RuntimeFolderGeneration();

} // namespace platform::fs
