#pragma once
// A page of the shell itself: launching it asks the running shell, through its
// test command line, to switch to the page; Attach shows the page's preview.
#include "services/launcher/LaunchItem.h"

namespace tavra {
class Node;
}

namespace Qxv::Services::Launcher {

class TrelinItem : public LaunchItem {
public:
    // The script type of the kind, set by its binding (records reach scripts in events).
    static inline void *s_pvSwigType = nullptr;

    // The command line holds "--switchtopage Trelin://" and the name in 259 units.
    static constexpr int kMaxPageNameLength = 235;
    static constexpr const char16_t *kCommandPrefix = u"--switchtopage Trelin://";
    static constexpr const char16_t *kCommandKey = u"Software\\Qxv";
    static constexpr const char16_t *kCommandValue = u"TrelinTestCommandline";

    TrelinItem() = default;
    TrelinItem(const TrelinItem &other) = default;
    TrelinItem &operator=(const TrelinItem &other) = default;

    bool LoadIcon() override { return false; }
    // Writes the shell's test command line; false for a page the configuration
    // document does not offer, a name too long for the line, or a registry failure.
    bool Launch() override;
    // Attaches a component showing the preview character under the node.
    bool Attach(tavra::Node *node);

    const Bstrlib::BString &GetPageName() const noexcept { return m_pageName; }
    const Bstrlib::BString &GetComponentName() const noexcept { return m_componentName; }
    const Bstrlib::BString &GetLibraryName() const noexcept { return m_libraryName; }
    // For the page source only.
    void SetPage(const Bstrlib::BString &pageName, const Bstrlib::BString &componentName,
                 const Bstrlib::BString &libraryName)
    {
        m_pageName = pageName;
        m_componentName = componentName;
        m_libraryName = libraryName;
    }

private:
    Bstrlib::BString m_pageName;
    Bstrlib::BString m_componentName;
    Bstrlib::BString m_libraryName;
};

} // namespace Qxv::Services::Launcher
