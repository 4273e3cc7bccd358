#pragma once
// A shortcut of the start menu; its icon is the shell's icon of the shortcut.
#include "services/launcher/LaunchItem.h"

namespace Qxv::Services::Launcher {

class ProgramFolderItem : public LaunchItem {
public:
    // The script type of the kind, set by its binding (records reach scripts in events).
    static inline void *s_pvSwigType = nullptr;

    ProgramFolderItem() = default;
    ProgramFolderItem(const Bstrlib::BString &name, const Bstrlib::BString &path) : m_path(path) { SetName(name); }
    ProgramFolderItem(const ProgramFolderItem &other) = default;
    ProgramFolderItem &operator=(const ProgramFolderItem &other) = default;

    bool LoadIcon() override;
    // True when the program started (or the file opened).
    bool Launch() override;

    const Bstrlib::BString &GetPath() const noexcept { return m_path; }
    void SetPath(const Bstrlib::BString &path) { m_path = path; }

private:
    Bstrlib::BString m_path;
};

} // namespace Qxv::Services::Launcher
