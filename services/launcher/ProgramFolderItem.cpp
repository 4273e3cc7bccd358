/*
 * Loads the icon of a start menu shortcut and opens it, both from its path.
 */
#include "services/launcher/ProgramFolderItem.h"

#include "services/launcher/FileLaunch.h"

namespace Qxv::Services::Launcher {

bool ProgramFolderItem::LoadIcon()
{
    if (m_path.length() == 0)
        return false;
    LoadShellIcon(m_path, IconRef());
    // True means there was a path to ask about, not that an icon came back.
    return true;
}

bool ProgramFolderItem::Launch()
{
    return OpenPath(m_path, LaunchFailureRef());
}

} // namespace Qxv::Services::Launcher
