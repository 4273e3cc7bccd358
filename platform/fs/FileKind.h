#pragma once
// What a host path names, and making folders on the device.
#include <string>
#include <string_view>

namespace platform::fs {

// True when the host path (UTF-8) names a regular file, following links.
bool IsRegularFile(const std::string &hostPath);

enum class FolderResult { Created, Existed, Failed };

// Creates the one folder a device path names (its parent must exist). The
// device root itself is private to the user, so the umask decides the rest.
FolderResult CreateFolder(std::u16string_view cePath);

} // namespace platform::fs
