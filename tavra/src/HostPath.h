#pragma once
// Where engine paths (UTF-16, "\" separated) meet the host's file system: through
// the device root, and the hashed-name lookup once it is on. For the opens that
// need a host path of their own (the image library's, the font registry's).
#include <string>

namespace tavra {

std::string HostPath(const char16_t *path);

} // namespace tavra
