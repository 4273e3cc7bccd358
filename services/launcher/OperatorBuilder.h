#pragma once
// The operator's programs under HKLM "Software\Qxv\Trelin\OperatorProgramLauncher",
// slots 0 to 8. A shortcut that is not where the entry says is looked for in the
// programs folder.
#include "services/launcher/OperatorItem.h"

#include <vector>

namespace Qxv::Services::Launcher {

class OperatorBuilder {
public:
    static constexpr int kLastSlot = 8;
    static constexpr const char16_t *kKey = u"Software\\Qxv\\Trelin\\OperatorProgramLauncher";

    static bool Read(const Bstrlib::BString &source, std::vector<OperatorItem> &items);
};

} // namespace Qxv::Services::Launcher
