/*
 * Passes the entry's paths and its own icon and failure text to the shared file helpers, which
 * fill them.
 */
#include "services/launcher/OperatorItem.h"

#include "services/launcher/FileLaunch.h"

namespace Qxv::Services::Launcher {

bool OperatorItem::LoadIcon()
{
    return LoadPathOrImageIcon(GetPath(), GetIconPath(), IconRef());
}

bool OperatorItem::Launch()
{
    return OpenPath(GetPath(), LaunchFailureRef());
}

} // namespace Qxv::Services::Launcher
