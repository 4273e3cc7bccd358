#pragma once
// Every shortcut of the start menu and its folders (the debug tools left out),
// sorted by name.
#include "services/launcher/ProgramFolderItem.h"

#include <vector>

namespace Qxv::Services::Launcher {

class ProgramFolderBuilder {
public:
    // Empties the list first; always true.
    static bool Read(std::vector<ProgramFolderItem> &items);
};

} // namespace Qxv::Services::Launcher
