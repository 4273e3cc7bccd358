#include "services/launcher/FileLaunch.h"

#include "foundation/DebugPrint.h"
#include "platform/gdi/DrawIcon.h"
#include "platform/shell/FileInfo.h"
#include "platform/shell/ShellExecute.h"
#include "services/launcher/IconToImage.h"

namespace Qxv::Services::Launcher {

bool LoadShellIcon(const Bstrlib::BString &path, ImagePtr &icon)
{
    platform::shell::FileInfo info;
    if (!platform::shell::GetFileInfo(path.view(), platform::shell::SHGFI_ICON, info))
        return false;
    icon = IconToImage(info.icon.get(), platform::gdi::GetSystemMetrics(platform::gdi::SM_CXICON),
                       platform::gdi::GetSystemMetrics(platform::gdi::SM_CYICON));
    info.icon.reset();
    return true;
}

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
        icon.reset();
        return false;
    }
    return true;
}

bool OpenPath(const Bstrlib::BString &path)
{
    int error = 0;
    if (platform::shell::ShellExecute(path.view(), u"Open", u"", platform::shell::SW_SHOWNORMAL, &error))
        return true;
    DebugPrint(u"[LaunchItem::Launch] cannot open \"%ls\" (error %d)", static_cast<const char16_t *>(path), error);
    return false;
}

} // namespace Qxv::Services::Launcher
