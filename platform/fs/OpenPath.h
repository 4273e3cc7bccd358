#pragma once
// Where a file open lands. The engine may keep flattened copies of its system
// files under hashed names: once a redirect is installed, an open first tries the
// file the redirect names and falls back to the path's own file.
#include <string>
#include <string_view>

namespace platform::fs {

// Writes the device path to try first into redirected; false when there is none.
// Called on any thread, so it must only read state that stays put once set.
using OpenRedirect = bool (*)(std::u16string_view cePath, std::u16string &redirected);

// Process-wide; nullptr removes it.
void SetOpenRedirect(OpenRedirect redirect);

// The host path (UTF-8) to open for a device path: the redirect's file while it
// is a regular file, else HostPath(cePath).
std::string OpenPath(std::u16string_view cePath);

} // namespace platform::fs
