#include "platform/shell/DesktopShell.h"

#include "platform/shell/KeyboardDevice.h"
#include "platform/shell/MenuBarStrip.h"
#include "platform/shell/NavigationDevice.h"
#include "platform/shell/TaskBar.h"
#include "platform/window/Desktop.h"

namespace platform::shell {

void AttachToDesktop()
{
    TaskBar::Create();
    MenuBarStrip::Attach();
    AttachNavigationDevice();
    AttachHomeKey();
}

namespace {

// The shell library is part of the platform library: its desktop pieces attach to
// every desktop from the moment the library is loaded.
const bool hooked = (platform::window::Desktop::SetCreatedHook(&AttachToDesktop), true);

} // namespace

} // namespace platform::shell
