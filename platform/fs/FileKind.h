#pragma once
// What a host path names, and making folders on the device.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace platform::fs {

// True when the host path (UTF-8) names a regular file, following links.
bool IsRegularFile(const std::string &hostPath);

enum class OpenAccess { Read, ReadWrite, Write };

// How a file is opened (platform::fs::OpenFile). `create` makes a missing file
// (`mode`), `empty` empties the file once every check has passed, `append` writes at
// its end; a file of more than `limit` bytes is refused before it is read.
struct OpenOptions {
    OpenAccess access = OpenAccess::Read;
    bool create = false;
    bool empty = false;
    bool append = false;
    unsigned mode = 0644; // of a file that `create` makes, before the umask
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
};

// The open(2) flags the options ask for: close-on-exec and never waiting on a FIFO
// or device, plus the access, creation and appending asked for.
int OpenFlags(const OpenOptions &options);

enum class FolderResult { Created, Existed, Failed };

// Creates the one folder a device path names (its parent must exist), reached
// from the device root through real folders only; Existed only when a real folder
// stands there. The device root itself is private to the user, so the umask
// decides the rest.
FolderResult CreateFolder(std::u16string_view cePath);

} // namespace platform::fs
