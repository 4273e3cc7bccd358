#pragma once
// A program entry of a registry source: the file it opens and an optional image
// file shown instead of the file's own icon.
#include "services/launcher/LaunchItem.h"

namespace Qxv::Services::Launcher {

class OperatorItem : public LaunchItem {
public:
    // The script type of the kind, set by its binding (records reach scripts in events).
    static inline void *s_pvSwigType = nullptr;

    OperatorItem() = default;
    OperatorItem(const OperatorItem &other) = default;
    OperatorItem &operator=(const OperatorItem &other) = default;

    bool LoadIcon() override;
    // True when the program started (or the file opened).
    bool Launch() override;

    const Bstrlib::BString &GetPath() const noexcept { return m_path; }
    void SetPath(const Bstrlib::BString &path) { m_path = path; }
    const Bstrlib::BString &GetIconPath() const noexcept { return m_iconPath; }
    void SetIconPath(const Bstrlib::BString &iconPath) { m_iconPath = iconPath; }

private:
    Bstrlib::BString m_path;
    Bstrlib::BString m_iconPath;
};

} // namespace Qxv::Services::Launcher
