#pragma once
// The pages of the shell's configuration document as the programs page sees them:
// each page's title and name and the preview its "icon_selected" component names.
#include "foundation/BString.h"
#include "foundation/XmlNode.h"

namespace Qxv::Services::Launcher {

struct PageEntry {
    Bstrlib::BString title;
    Bstrlib::BString previewPath;
    Bstrlib::BString componentName;
    Bstrlib::BString pageName;
};

class TrelinXMLParser {
public:
    // The title and the "icon_selected" reference of a page; false when it has none.
    static bool ReadPreviewComponent(const lodrin::XmlNode &page, PageEntry &entry);
};

} // namespace Qxv::Services::Launcher
