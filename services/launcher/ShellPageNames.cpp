/*
 * Looks a page name up in the shell's configuration document, walking every "PageGroup" under
 * "Navigation" and stopping at the first "Page" whose "Name" equals it. The document is loaded
 * anew on each call with a non-empty name.
 */
#include "services/launcher/ShellPageNames.h"

#include "foundation/XmlDocument.h"

namespace Qxv::Services::Launcher {

bool IsShellPageName(const Bstrlib::BString &pageName, const Bstrlib::BString &document)
{
    // Refused up front, so an empty name cannot match a page whose "Name" attribute is empty.
    if (pageName.length() == 0)
        return false;
    const lodrin::XmlNode navigation = lodrin::XmlDocument::Load(document).GetChild(u"Navigation");
    for (lodrin::XmlNode group = navigation.GetChild(u"PageGroup"); group; group = group.GetNextSibling(u"PageGroup")) {
        for (lodrin::XmlNode page = group.GetChild(u"Page"); page; page = page.GetNextSibling(u"Page")) {
            if (page.GetAttribute(u"Name") == pageName)
                return true;
        }
    }
    return false;
}

} // namespace Qxv::Services::Launcher
