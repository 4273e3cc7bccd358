#pragma once
// What the kinds of items that name a file share: their icon from the shell's file
// information (or an image file of their own) and their launch by opening the file.
#include "services/launcher/LaunchItem.h"

namespace Qxv::Services::Launcher {

// The shell's icon of the file at the system icon size, stored into icon. False
// (icon untouched) when the shell has no information about the path.
bool LoadShellIcon(const Bstrlib::BString &path, ImagePtr &icon);

// Icon rule of the items with a path and an optional image file.
bool LoadPathOrImageIcon(const Bstrlib::BString &path, const Bstrlib::BString &iconPath, ImagePtr &icon);

// Opens the path with the verb "Open"; true only when a program started or the
// file was opened. failure gets why it did not, as a person reads it (else empty).
bool OpenPath(const Bstrlib::BString &path, Bstrlib::BString &failure);

} // namespace Qxv::Services::Launcher
