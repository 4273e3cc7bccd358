#include "services/launcher/OperatorItem.h"

#include "services/launcher/FileLaunch.h"

namespace Qxv::Services::Launcher {

bool OperatorItem::LoadIcon()
{
    return LoadPathOrImageIcon(m_path, m_iconPath, IconRef());
}

bool OperatorItem::Launch()
{
    return OpenPath(m_path, LaunchFailureRef());
}

} // namespace Qxv::Services::Launcher
