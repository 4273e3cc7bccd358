/*
 * Hands the entry's paths, icon slot and failure text to the file helpers shared with other entry
 * kinds.
 */
#include "services/launcher/ProgramItem.h"

#include "services/launcher/FileLaunch.h"

namespace Qxv::Services::Launcher {

bool ProgramItem::LoadIcon()
{
    return LoadPathOrImageIcon(GetPath(), GetIconPath(), IconRef());
}

bool ProgramItem::Launch()
{
    return OpenPath(GetPath(), LaunchFailureRef());
}

} // namespace Qxv::Services::Launcher
