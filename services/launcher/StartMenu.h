#pragma once
// The start-menu tree as the launcher walks it: every folder except the debug tools.
#include "foundation/BString.h"

namespace Qxv::Services::Launcher {

inline constexpr const char16_t *kDebugToolsFolder = u"\\Windows\\Start Menu\\Programs\\Qxv Debug Tools";

// The path of the file named fileName in folder or the first folder below it (depth
// first, the debug tools left out) that holds it; false when none does.
bool SearchLink(const Bstrlib::BString &folder, const Bstrlib::BString &fileName, Bstrlib::BString &found);

} // namespace Qxv::Services::Launcher
