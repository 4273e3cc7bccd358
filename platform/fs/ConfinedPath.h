#pragma once
// Paths that come from scripts or other outside data must stay inside the device
// root: ".." may not climb above it and no link may lead out of it.
#include <string>
#include <string_view>

namespace platform::fs {

// The host path of a device path when it stays inside the device root; false
// (host untouched) when ".." climbs above the root or the path, followed through
// its links as far as it exists, lands outside the root.
bool ConfinedHostPath(std::u16string_view cePath, std::string &host);

} // namespace platform::fs
