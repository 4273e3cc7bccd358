#pragma once
// The shell library's file information. With the icon flag a file gets its icon:
// a shortcut's is its target's; a program's is the ICO file of the same name beside
// it, a folder's its "icon.ico"; without one (or with one that does not decode) the
// default program or folder icon. Icons come at the system icon size.
#include "platform/gdi/Icon.h"

#include <cstdint>
#include <string_view>

namespace platform::shell {

inline constexpr std::uint32_t SHGFI_ICON = 0x100;

struct FileInfo {
    gdi::IconHandle icon; // with SHGFI_ICON; released by resetting it
    std::uint32_t attributes = 0;
};

// False when nothing is at the path.
bool GetFileInfo(std::u16string_view cePath, std::uint32_t flags, FileInfo &info);

} // namespace platform::shell
