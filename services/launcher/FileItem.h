#pragma once
// A launch item that opens a file and may show an image file instead of the
// file's own icon: the two paths the registry kinds of entry all carry.
#include "services/launcher/LaunchItem.h"

namespace Qxv::Services::Launcher {

class FileItem : public LaunchItem {
public:
    const Bstrlib::BString &GetPath() const noexcept { return m_path; }
    void SetPath(const Bstrlib::BString &path) { m_path = path; }
    const Bstrlib::BString &GetIconPath() const noexcept { return m_iconPath; }
    void SetIconPath(const Bstrlib::BString &iconPath) { m_iconPath = iconPath; }

private:
    Bstrlib::BString m_path;
    Bstrlib::BString m_iconPath;
};

} // namespace Qxv::Services::Launcher
