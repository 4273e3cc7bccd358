#pragma once
// Paths as the system's code writes them ("\Windows\trelin.xml", "\Storage Card\x")
// mapped onto the device root. File names on the device ignore case, so each
// component is matched without regard to case: the exact name first, then a scan
// of its folder. A component that does not exist keeps its own spelling, so that
// files and folders can be created under it.
#include <string>
#include <string_view>

namespace platform::fs {

// The host path (UTF-8) under DeviceRoot(). Backslashes and slashes both separate;
// empty and "." components are skipped; ".." goes up but never above the root.
std::string HostPath(std::u16string_view cePath);

// The running program's own path as the system sees it: "\Windows\trelin.exe"
// unless the deliverable sets its own.
std::u16string ModulePath();
void SetModulePath(std::u16string path);

} // namespace platform::fs
