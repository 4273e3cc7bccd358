#pragma once
// What a host path names, and making folders on the device.
#include <string>
#include <string_view>

namespace platform::fs {

// True when the host path (UTF-8) names a regular file, following links.
bool IsRegularFile(const std::string &hostPath);

enum class OpenAccess { Read, ReadWrite, Write };

// A descriptor (close-on-exec) of the host path when it names a regular file (and,
// below the device root, one inside it), else -1. Nothing else is opened in a way that can wait: a FIFO or a device put
// where a file belongs must never hang its reader. `create` makes a missing file (`mode`), `empty` empties the file
// once it is known to be regular, `append` writes at its end.
struct OpenOptions {
    OpenAccess access = OpenAccess::Read;
    bool create = false;
    bool empty = false;
    bool append = false;
    unsigned mode = 0644; // of a file that `create` makes, before the umask
};
int OpenRegularFile(const std::string &hostPath, const OpenOptions &options);

// The open(2) flags the options ask for: close-on-exec and never waiting on a FIFO
// or device, plus the access, creation and appending asked for.
int OpenFlags(const OpenOptions &options);

enum class FolderResult { Created, Existed, Failed };

// Creates the one folder a device path names (its parent must exist). The
// device root itself is private to the user, so the umask decides the rest.
FolderResult CreateFolder(std::u16string_view cePath);

} // namespace platform::fs
