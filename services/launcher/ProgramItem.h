#pragma once
// A program entry of a registry source: the file it opens and an optional image
// file shown instead of the file's own icon.
#include "services/launcher/FileItem.h"

namespace Qxv::Services::Launcher {

class ProgramItem : public FileItem {
public:
    // The script type of the kind, set by its binding (records reach scripts in events).
    static inline void *s_pvSwigType = nullptr;

    ProgramItem() = default;
    ProgramItem(const ProgramItem &other) = default;
    ProgramItem &operator=(const ProgramItem &other) = default;

    bool LoadIcon() override;
    // True when the program started (or the file opened).
    bool Launch() override;

    // Which entry the programs page marks; only scripts give it a meaning.
    static int GetActiveIndex() noexcept { return s_activeIndex; }
    static void SetActiveIndex(int index) noexcept { s_activeIndex = index; }

private:
    static inline int s_activeIndex = -1;
};

} // namespace Qxv::Services::Launcher
