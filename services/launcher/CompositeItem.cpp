/*
 * Passes icon loading and launching to the shared file helpers, which write into the item's
 * inherited icon and failure text.
 */
#include "services/launcher/CompositeItem.h"

#include "services/launcher/FileLaunch.h"

namespace Qxv::Services::Launcher {

bool CompositeItem::LoadIcon()
{
    return LoadPathOrImageIcon(GetPath(), GetIconPath(), IconRef());
}

bool CompositeItem::Launch()
{
    return OpenPath(GetPath(), LaunchFailureRef());
}

} // namespace Qxv::Services::Launcher
