/*
 * Loads a launch item's icon on first request and keeps it.
 */
#include "services/launcher/LaunchItem.h"

namespace Qxv::Services::Launcher {

// Null when loading gave no icon; the next call then tries again.
tavra::Image *LaunchItem::GetIcon()
{
    if (!m_icon)
        LoadIcon();
    return m_icon.get();
}

} // namespace Qxv::Services::Launcher
