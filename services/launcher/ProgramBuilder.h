#pragma once
// The program entries under HKLM "Software\Qxv\Quorv\Program", slots 0 to 8.
#include "services/launcher/ProgramItem.h"

#include <vector>

namespace Qxv::Services::Launcher {

class ProgramBuilder {
public:
    static constexpr int kLastSlot = 8;
    static constexpr const char16_t *kKey = u"Software\\Qxv\\Quorv\\Program";

    // False only when the key cannot be opened (the list is then unchanged).
    static bool Read(const Bstrlib::BString &source, std::vector<ProgramItem> &items);
    // Writes the item's path, name and image path to the subkey of its index.
    static bool Write(const Bstrlib::BString &target, const ProgramItem &item);
};

} // namespace Qxv::Services::Launcher
