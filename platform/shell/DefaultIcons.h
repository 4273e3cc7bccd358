#pragma once
// The icons the shell library shows for a program or a folder that brings none of
// its own, drawn once at the system icon size.
#include "platform/gdi/Icon.h"

namespace platform::shell {

gdi::IconHandle DefaultProgramIcon();
gdi::IconHandle DefaultFolderIcon();

} // namespace platform::shell
