/*
 * Answers whether a path exists, with its attributes and, on request, an icon. The icon search
 * tries an ICO file derived from the path first and falls back to the shared default icons, so a
 * missing or undecodable ICO is not an error. A shortcut is resolved once, before that search.
 */
#include "platform/shell/FileInfo.h"

#include "platform/fs/CePath.h"
#include "platform/fs/FileAttributes.h"
#include "platform/gdi/DrawIcon.h"
#include "platform/shell/DefaultIcons.h"
#include "platform/shell/Shortcut.h"

#include <string>

namespace platform::shell {
namespace {

gdi::IconHandle IconFile(const std::u16string &icoPath)
{
    const std::uint32_t attributes = fs::GetFileAttributes(icoPath);
    if (attributes == fs::INVALID_FILE_ATTRIBUTES || (attributes & fs::FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    return gdi::Icon::FromIcoFile(fs::HostPath(icoPath), gdi::GetSystemMetrics(gdi::SM_CXICON));
}

gdi::IconHandle IconOf(std::u16string_view path)
{
    const std::uint32_t attributes = fs::GetFileAttributes(path);
    if (attributes != fs::INVALID_FILE_ATTRIBUTES && (attributes & fs::FILE_ATTRIBUTE_DIRECTORY)) {
        if (gdi::IconHandle own = IconFile(std::u16string(path) + u"\\icon.ico"))
            return own;
        return DefaultFolderIcon();
    }
    // Only a dot after the last separator starts an extension: "\a.b\tool" keeps its whole name
    // and looks for "\a.b\tool.ico".
    const size_t separator = path.find_last_of(u"\\/");
    const size_t dot = path.rfind(u'.');
    std::u16string stem(path);
    if (dot != std::u16string_view::npos && (separator == std::u16string_view::npos || dot > separator))
        stem.resize(dot);
    if (gdi::IconHandle own = IconFile(stem + u".ico"))
        return own;
    return DefaultProgramIcon();
}

} // namespace

bool GetFileInfo(std::u16string_view cePath, std::uint32_t flags, FileInfo &info)
{
    const std::uint32_t attributes = fs::GetFileAttributes(cePath);
    // On failure info is left as the caller passed it.
    if (cePath.empty() || attributes == fs::INVALID_FILE_ATTRIBUTES)
        return false;
    info.attributes = attributes;
    info.icon.reset();
    if (flags & SHGFI_ICON) {
        Shortcut shortcut;
        // A target that is itself a shortcut is not followed further; it is looked up like a plain
        // file.
        if (!(attributes & fs::FILE_ATTRIBUTE_DIRECTORY) && IsShortcutPath(cePath))
            info.icon = ReadShortcut(cePath, shortcut) ? IconOf(shortcut.target) : DefaultProgramIcon();
        else
            info.icon = IconOf(cePath);
    }
    return true;
}

} // namespace platform::shell
