#pragma once
// Where engine paths (UTF-16, "\" separated) meet the host's file system. The one
// place to change when paths start resolving through the device root.
#include <string>

namespace tavra {

std::string HostPath(const char16_t *path);

} // namespace tavra
