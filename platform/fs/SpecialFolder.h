#pragma once
// The shell's special folders, by the platform's folder numbers.
#include <string>

namespace platform::fs {

inline constexpr int CSIDL_PROGRAMS = 2;   // "\Windows\Start Menu\Programs"
inline constexpr int CSIDL_STARTMENU = 11; // "\Windows\Start Menu"

// The folder's device path; false for an unknown number or a folder that is not there.
bool GetSpecialFolderPath(int folder, std::u16string &path);

} // namespace platform::fs
