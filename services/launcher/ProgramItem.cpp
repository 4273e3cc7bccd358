#include "services/launcher/ProgramItem.h"

#include "services/launcher/FileLaunch.h"

namespace Qxv::Services::Launcher {

bool ProgramItem::LoadIcon()
{
    return LoadPathOrImageIcon(m_path, m_iconPath, IconRef());
}

bool ProgramItem::Launch()
{
    return OpenPath(m_path, LaunchFailureRef());
}

} // namespace Qxv::Services::Launcher
