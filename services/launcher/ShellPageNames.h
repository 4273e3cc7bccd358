#pragma once
// The names of the pages the shell's configuration document offers: the only page
// names an item may hand the shell through its test command line.
#include "foundation/BString.h"

namespace Qxv::Services::Launcher {

// "\Windows\" + the document name.
inline constexpr const char16_t *kShellConfigurationDocument = u"\\Windows\\trelin.xml";

// True when a "Page" under the first "Navigation" of the document has that name.
bool IsShellPageName(const Bstrlib::BString &pageName,
                     const Bstrlib::BString &document = Bstrlib::BString(kShellConfigurationDocument));

} // namespace Qxv::Services::Launcher
