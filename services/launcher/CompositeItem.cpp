#include "services/launcher/CompositeItem.h"

#include "services/launcher/FileLaunch.h"

namespace Qxv::Services::Launcher {

bool CompositeItem::LoadIcon()
{
    return LoadPathOrImageIcon(m_path, m_iconPath, IconRef());
}

bool CompositeItem::Launch()
{
    return OpenPath(m_path, LaunchFailureRef());
}

} // namespace Qxv::Services::Launcher
