/*
 * Gets icons for items that name a file and opens those files. An image file takes precedence over
 * the shell's icon, and a failed open is turned into a sentence by FailureText.
 */
#include "services/launcher/FileLaunch.h"

#include "foundation/DebugPrint.h"
#include "platform/gdi/DrawIcon.h"
#include "platform/process/Program.h"
#include "platform/shell/FileInfo.h"
#include "platform/shell/ShellExecute.h"
#include "platform/shell/Shortcut.h"
#include "platform/text/Utf.h"
#include "services/launcher/IconToImage.h"

#include <string>

namespace Qxv::Services::Launcher {

bool LoadShellIcon(const Bstrlib::BString &path, ImagePtr &icon)
{
    platform::shell::FileInfo info;
    if (!platform::shell::GetFileInfo(path.view(), platform::shell::SHGFI_ICON, info))
        return false;
    // The handle stays owned by info during the conversion and is released right after it.
    icon = IconToImage(info.icon.get(), platform::gdi::GetSystemMetrics(platform::gdi::SM_CXICON),
                       platform::gdi::GetSystemMetrics(platform::gdi::SM_CYICON));
    info.icon.reset();
    return true;
}

// With no image file the shell's icon is tried, and true does not prove that one was found. With
// an image file the shell is never asked, even if loading fails.
bool LoadPathOrImageIcon(const Bstrlib::BString &path, const Bstrlib::BString &iconPath, ImagePtr &icon)
{
    if (path.length() == 0 && iconPath.length() == 0)
        return false;
    if (iconPath.length() == 0) {
        LoadShellIcon(path, icon);
        return true;
    }
    icon = new tavra::Image;
    if (!icon->LoadFile(iconPath)) {
        // Drops the image that failed to load, so icon ends empty; the one it held before is
        // already gone.
        icon.reset();
        return false;
    }
    return true;
}

namespace {

// The platform's error of a failed open in words; a shortcut names its target.
std::u16string FailureText(const Bstrlib::BString &path, int error)
{
    std::u16string what = u"\"" + std::u16string(path.view()) + u"\"";
    platform::shell::Shortcut shortcut;
    // A shortcut that cannot be read keeps its own quoted path. Otherwise the target is named, as
    // in: its program "\Games\a.exe" is not on this phone.
    if (platform::shell::IsShortcutPath(path.view()) && platform::shell::ReadShortcut(path.view(), shortcut))
        what = u"its program \"" + shortcut.target + u"\"";
    switch (error) {
    case platform::process::kErrorFileNotFound: return what + u" is not on this phone";
    case platform::process::kErrorAccessDenied: return what + u" may not be started";
    case platform::process::kErrorStartFailed: return what + u" cannot run on this phone";
    default: return what + u" did not start (error " + platform::text::FromUtf8(std::to_string(error)) + u")";
    }
}

} // namespace

bool OpenPath(const Bstrlib::BString &path, Bstrlib::BString &failure)
{
    int error = 0;
    if (platform::shell::ShellExecute(path.view(), u"Open", u"", platform::shell::SW_SHOWNORMAL, &error)) {
        // Clears the text of an earlier failed launch.
        failure = Bstrlib::BString();
        return true;
    }
    DebugPrint(u"[LaunchItem::Launch] cannot open \"%ls\" (error %d)", static_cast<const char16_t *>(path), error);
    failure = Bstrlib::BString(std::u16string_view(FailureText(path, error)));
    return false;
}

} // namespace Qxv::Services::Launcher
