/*
 * Reads the title and preview of one "Page" node into a PageEntry; the caller fills in the page
 * name itself.
 */
#include "services/launcher/TrelinXMLParser.h"

#include "foundation/DebugPrint.h"

namespace Qxv::Services::Launcher {

// The first "icon_selected" reference wins and later ones are not looked at. On false the title is
// already set, while the preview path and component name are untouched.
bool TrelinXMLParser::ReadPreviewComponent(const lodrin::XmlNode &page, PageEntry &entry)
{
    entry.title = page.GetAttribute(u"Title");
    for (lodrin::XmlNode reference = page.GetChild(u"ComponentReference"); reference;
         reference = reference.GetNextSibling(u"ComponentReference")) {
        if (reference.GetAttribute(u"Name") == u"icon_selected") {
            entry.previewPath = reference.GetAttribute(u"TavraPath");
            entry.componentName = reference.GetAttribute(u"Component");
            return true;
        }
    }
    DebugPrint(u"TrelinXMLParser::ReadPreviewComponent failed");
    return false;
}

} // namespace Qxv::Services::Launcher
