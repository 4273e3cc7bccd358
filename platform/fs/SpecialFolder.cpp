/*
 * Turns a folder number into a fixed device path, handed out once the file system confirms that a
 * directory stands there.
 */
#include "platform/fs/SpecialFolder.h"

#include "platform/fs/FileAttributes.h"

namespace platform::fs {

bool GetSpecialFolderPath(int folder, std::u16string &path)
{
    std::u16string found;
    switch (folder) {
    case CSIDL_PROGRAMS:
        found = u"\\Windows\\Start Menu\\Programs";
        break;
    case CSIDL_STARTMENU:
        found = u"\\Windows\\Start Menu";
        break;
    default:
        return false;
    }
    const std::uint32_t attributes = GetFileAttributes(found);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // Reached on success alone, so a false return leaves the caller's string as it was.
    path = std::move(found);
    return true;
}

} // namespace platform::fs
