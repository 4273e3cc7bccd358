#pragma once
// A program entry of a registry source: the file it opens and an optional image
// file shown instead of the file's own icon.
#include "services/launcher/FileItem.h"

namespace Qxv::Services::Launcher {

class OperatorItem : public FileItem {
public:
    // The script type of the kind, set by its binding (records reach scripts in events).
    static inline void *s_pvSwigType = nullptr;

    OperatorItem() = default;
    OperatorItem(const OperatorItem &other) = default;
    OperatorItem &operator=(const OperatorItem &other) = default;

    bool LoadIcon() override;
    // True when the program started (or the file opened).
    bool Launch() override;
};

} // namespace Qxv::Services::Launcher
