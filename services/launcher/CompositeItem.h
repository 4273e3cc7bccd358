#pragma once
// An entry of the shell's own launcher list: like a program entry, plus whether
// the programs page may change it.
#include "services/launcher/FileItem.h"

namespace Qxv::Services::Launcher {

class CompositeItem : public FileItem {
public:
    // The script type of the kind, set by its binding (records reach scripts in events).
    static inline void *s_pvSwigType = nullptr;

    CompositeItem() = default;
    CompositeItem(const CompositeItem &other) = default;
    CompositeItem &operator=(const CompositeItem &other) = default;

    bool LoadIcon() override;
    // True when the program started (or the file opened).
    bool Launch() override;

    bool GetReadOnly() const noexcept { return m_readOnly; }
    void SetReadOnly(bool readOnly) noexcept { m_readOnly = readOnly; }

private:
    bool m_readOnly = false;
};

} // namespace Qxv::Services::Launcher
