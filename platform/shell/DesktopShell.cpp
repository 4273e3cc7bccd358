#include "platform/shell/DesktopShell.h"

#include "platform/shell/KeyboardDevice.h"
#include "platform/shell/MenuBarStrip.h"
#include "platform/shell/NavigationDevice.h"
#include "platform/shell/TaskBar.h"

namespace platform::shell {

void AttachToDesktop()
{
    TaskBar::Create();
    MenuBarStrip::Attach();
    AttachNavigationDevice();
    AttachHomeKey();
}

} // namespace platform::shell
