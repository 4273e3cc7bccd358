#pragma once
// Paths that come from scripts or other outside data must stay inside the device
// root: ".." may not climb above it and no link may lead out of it. The same holds
// for every file read or written through a path below the root: whoever can put a
// link there (a download, an attachment, another program of the user) must not be
// able to make the device read the user's other files.
#include <string>
#include <string_view>

namespace platform::fs {

// The host path of a device path when it stays inside the device root; false
// (host untouched) when ".." climbs above the root or the path, followed through
// its links as far as it exists, lands outside the root.
bool ConfinedHostPath(std::u16string_view cePath, std::string &host);

// Whether the file open as `fd`, opened through `hostPath`, really lies inside the
// device root. Asked of the open file itself, so a link swapped in between a check
// and the open cannot slip past. A path that is not below the root (the runtime
// folder, a command's own argument) is not the root's to judge and passes.
bool OpenedInsideDeviceRoot(int fd, const std::string &hostPath);

// Whether the file open as `fd` really lies inside `folder` (a host path, its links
// resolved).
bool OpenedWithin(int fd, const std::string &folder);

} // namespace platform::fs
