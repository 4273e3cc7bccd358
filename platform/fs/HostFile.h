#pragma once
// Opening the files that content, a peer or a person can put in the device root or
// the runtime folder. A FIFO, a device or a folder where a file is wanted is
// refused without ever waiting on it; a file larger than its reader's limit is
// refused before a byte of it is read; and a file is created, written, removed,
// renamed or linked, and a folder made or removed, only through real folders below
// the folder it belongs to, never through a link, so a link planted there cannot
// send a change elsewhere. Readers follow links that stay inside the device root
// (the device's programs are linked into it), writers never follow one. OpenFile is
// that rule, written once: every other opener here is a form of it, and a library
// that opens files itself (the loader included) is given its descriptor.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs/FileKind.h"

namespace platform::fs {

enum class FileRefusal {
    None,
    Missing,  // nothing by that name, or a folder on the way is missing
    NotAFile, // a folder, FIFO, socket or device
    TooLarge, // more bytes than the reader's limit
    Link,     // a link (or "." or "..") where a writer needs a real folder or file
    Outside,  // reached through a link that leads out of the device root
    Failed,   // anything else the system refused
};

// A short text for error messages ("not a regular file").
const char *Describe(FileRefusal refusal);

// A descriptor (close-on-exec, blocking) of a regular file of at most
// options.limit bytes, or -1 with the reason in `why`. A reader (OpenAccess::Read,
// nothing made or emptied) follows links, but one below the device root must not
// lead out of it. A writer below the device root is walked to from the root, and
// one elsewhere from its folder as it is, following no link on the way nor at the
// file's own name; a file with a second name is not written, and a file is emptied
// only once every check has passed.
int OpenFile(const std::string &hostPath, const OpenOptions &options, FileRefusal *why = nullptr);

// OpenFile for reading an existing file of at most `limit` bytes.
int OpenForReading(const std::string &hostPath, std::uint64_t limit, FileRefusal *why = nullptr);
// OpenForReading for a library the loader maps from the descriptor: a link out of
// the device root is followed only into `programs`, the real folder the device's
// own programs lie in and are linked from (none when empty).
int OpenForLoading(const std::string &hostPath, const std::string &programs, FileRefusal *why = nullptr);
// A second descriptor of the file a checked descriptor reads, with a position of
// its own, for a library that takes a descriptor to keep (and close). Opened
// through the descriptor's /proc name, which names the open file itself: whatever
// stands at its path by now is not what is opened. -1 when it cannot be.
int ReopenChecked(int fd);

// An existing regular file opened for reading as a writer reaches it: no link
// followed at its place nor, below the device root, on the way from the root. For
// a file a process keeps beside its own (a store's log, a lock file) that it
// watches or touches: a link planted there is neither watched nor touched.
int OpenWithoutLinks(const std::string &hostPath, FileRefusal *why = nullptr);

// A descriptor of a folder to list, under the reader's rule: a link is followed
// while it stays inside the device root, never one that leads out of it, and
// nothing is waited on (a FIFO or a file there is NotAFile).
int OpenFolderForReading(const std::string &hostPath, FileRefusal *why = nullptr);

// Whether OpenForReading would open the file (of any size); nothing stays open.
FileRefusal CheckReadable(const std::string &hostPath);

// The whole of a regular file of at most `limit` bytes; `bytes` is left empty on a
// refusal. A file that grows past the limit while it is read is refused too.
FileRefusal ReadWholeFile(const std::string &hostPath, std::size_t limit, std::string &bytes);

// At most the first `limit` bytes of a regular file of any size (a log read from
// its start); `bytes` is left empty on a refusal.
FileRefusal ReadFileStart(const std::string &hostPath, std::size_t limit, std::string &bytes);

// A descriptor of the folder `relative` ("a/b", "" for the folder itself) below
// `folder` (a host path, taken as it is), reached without following any link
// below `folder`; -1 with the reason otherwise. Missing folders are not made.
int OpenFolderBelow(const std::string &folder, std::string_view relative, FileRefusal *why = nullptr);

// Opens the regular file `relative` below `folder` as OpenFile does, with no link
// followed from `folder` down (the last part included): a missing file is made
// (options.mode) when options.create asks for it.
int OpenBelow(const std::string &folder, std::string_view relative, const OpenOptions &options,
              FileRefusal *why = nullptr);

// The same for a host path whose folder is taken as it is: only its last part is
// never followed (a file of a folder the caller has made private).
int OpenInFolder(const std::string &hostPath, const OpenOptions &options, FileRefusal *why = nullptr);

// The same below the device root, for a host path that HostPath gave (a path that
// is not inside the root is refused).
int OpenInDeviceRoot(const std::string &hostPath, const OpenOptions &options, FileRefusal *why = nullptr);

// Makes the folders `relative` ("a/b") below `folder` that are missing (mode 0700)
// and gives a descriptor of the last one, with no link followed below `folder`: a
// link on the way refuses the whole (FileRefusal::Link) before anything is made
// past it.
int MakeFoldersBelow(const std::string &folder, std::string_view relative, FileRefusal *why = nullptr);

// Removes the file (or link, or socket: never a folder) `relative` below `folder`,
// reached with no link followed on the way; Missing when nothing is there.
FileRefusal RemoveBelow(const std::string &folder, std::string_view relative);

// Changes the mode of the file or folder `relative` below `folder`, reached with
// no link followed on the way nor at its name: the bits `clear` are cleared and
// `set` set, on the descriptor of what was reached (a FIFO, socket or device is
// NotAFile, never waited on).
FileRefusal ChangeModeBelow(const std::string &folder, std::string_view relative, unsigned clear, unsigned set);

// The same for an empty folder (never a file, nor a link to a folder).
FileRefusal RemoveFolderBelow(const std::string &folder, std::string_view relative);

// Makes the one folder `relative` below `folder` (its parent must exist), reached
// with no link followed on the way; Existed only when a real folder stands there.
FolderResult MakeFolderBelow(const std::string &folder, std::string_view relative, unsigned mode);

// Puts a link to `target` at `relative` below `folder`, reached with no link
// followed on the way, in place of a link that stands there (never of a file or a
// folder: NotAFile).
FileRefusal LinkBelow(const std::string &folder, std::string_view relative, const std::string &target);

// Moves `from` to `to`, both below `folder`, each reached with no link followed on
// the way; nothing is put in place of what stands at `to` (NotAFile), and a missing
// `from` is Missing.
FileRefusal RenameBelow(const std::string &folder, std::string_view from, std::string_view to);

// The same below the device root, for host paths that HostPath gave (a path
// that is not inside the root is refused).
FileRefusal MakeFoldersInDeviceRoot(const std::string &hostFolder);
FileRefusal RemoveInDeviceRoot(const std::string &hostPath);
FileRefusal ChangeModeInDeviceRoot(const std::string &hostPath, unsigned clear, unsigned set);

// Splits a host path inside the device root into the root and the part below it;
// false when the path is not below the root.
bool SplitAtDeviceRoot(const std::string &hostPath, std::string &root, std::string &relative);

// Called with the host path of every file a reader opens, once its descriptor has
// passed the checks, and of every folder OpenFolderBelow and MakeFoldersBelow
// reach (where files are then made, removed or renamed): a test puts another file
// or a link at that path there, and sees that nothing reads, changes or loads what
// it leads to. Process-wide; nullptr removes it.
using CheckedFileHook = void (*)(const std::string &hostPath);
void SetCheckedFileHook(CheckedFileHook hook);

} // namespace platform::fs
