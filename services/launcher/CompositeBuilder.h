#pragma once
// The shell's own launcher list under HKLM "Software\Qxv\Trelin\ProgramLauncher",
// slots 0 to 17. A shortcut that moved within the start menu is found again and its
// new place written back.
#include "services/launcher/CompositeItem.h"

#include <vector>

namespace Qxv::Services::Launcher {

class CompositeBuilder {
public:
    static constexpr int kLastSlot = 17;
    static constexpr const char16_t *kKey = u"Software\\Qxv\\Trelin\\ProgramLauncher";

    // Empties the list first. False only when the key cannot be opened.
    static bool Read(const Bstrlib::BString &source, std::vector<CompositeItem> &items);
    static bool Write(const Bstrlib::BString &target, const CompositeItem &item);
};

} // namespace Qxv::Services::Launcher
