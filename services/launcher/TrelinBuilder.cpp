/*
 * Turns the first page group of the configuration document into a list of TrelinItem. Read hands
 * the work to ReadItems, which has ReadPages collect the page entries, loads one movie per
 * distinct preview path through LoadPreview, and then builds the items with titles looked up in
 * those movies. When a step returns false, Read returns false too. The installed ShellPreviewHost
 * supplies the movies, the locale and the root movie, so it has to be in place before Read for
 * them to be used.
 */
#include "services/launcher/TrelinBuilder.h"

#include "foundation/DebugPrint.h"
#include "foundation/FileStream.h"
#include "foundation/XmlDocument.h"
#include "services/launcher/ShellPreviewHost.h"
#include "services/launcher/TrelinXMLParser.h"
#include "tavra/include/Debug.h"
#include "tavra/include/Library.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/Locale.h"

#include <map>
#include <memory>

namespace Qxv::Services::Launcher {
namespace {

// One loaded movie, shared by the pages that name the same preview path. libraryName is filled
// only when the movie's own library manager knows a library under the movie's path.
struct PagePreview {
    boost::intrusive_ptr<tavra::Movie> movie;
    Bstrlib::BString libraryName;
};

using PreviewMap = std::map<Bstrlib::BString, std::shared_ptr<PagePreview>>;

// A name with a leading backslash is taken as a full path; any other is placed under "\Windows\",
// so "Trelin.xml" becomes "\Windows\Trelin.xml". The length is tested first because an empty name
// has no character 0.
Bstrlib::BString DocumentPath(const Bstrlib::BString &documentName)
{
    if (documentName.length() > 0 && documentName.character(0) == u'\\')
        return documentName;
    return Bstrlib::BString(u"\\Windows\\") + documentName;
}

bool ReadPages(const Bstrlib::BString &path, std::vector<PageEntry> &pages)
{
    // Opened only to learn whether the file is there, so that a missing document is logged with
    // its path before anything is parsed.
    lodrin::FileStream probe;
    if (!probe.Open(path, 0)) {
        DebugPrint(u"CheckFileExist(TrelinDeserializer): can not find %s", static_cast<const char16_t *>(path));
        return false;
    }
    // Only the first "PageGroup" is listed, whereas IsShellPageName accepts pages of every group.
    const lodrin::XmlNode group = lodrin::XmlDocument::Load(path).GetChild(u"Navigation").GetChild(u"PageGroup");
    if (!group)
        return false;
    for (lodrin::XmlNode page = group.GetChild(u"Page"); page; page = page.GetNextSibling(u"Page")) {
        PageEntry entry;
        entry.pageName = page.GetAttribute(u"Name");
        // A single page without an "icon_selected" reference fails the whole read. The entries
        // gathered before it are dropped by ReadItems.
        if (!TrelinXMLParser::ReadPreviewComponent(page, entry))
            return false;
        pages.push_back(std::move(entry));
    }
    return true;
}

bool LoadPreview(const Bstrlib::BString &previewPath, PagePreview &preview)
{
    // Fetched once and kept, so that the movie, locale and root all come from the same host even
    // if another is installed meanwhile.
    ShellPreviewHost *host = ShellPreviewHost::Installed();
    preview.movie = host ? host->CreatePreviewMovie() : boost::intrusive_ptr<tavra::Movie>(new tavra::Movie);
    if (!preview.movie)
        return false;
    const Bstrlib::BString locale = host ? host->GetLocaleCode() : Bstrlib::BString(u"en-us");
    const Bstrlib::BString file = Bstrlib::BString(u"\\Windows\\") + previewPath;
    if (!preview.movie->Load(file, locale, true))
        return false;
    // Reached only after a successful load, so the root movie is never handed a preview whose file
    // could not be read.
    if (tavra::Movie *root = host ? host->GetRootMovie() : nullptr) {
        if (tavra::LibraryManager *manager = root->GetLibraryManager())
            manager->AddReferencedLibrary(preview.movie.get());
    }
    // Finding no library is not a failure: the preview still counts as loaded, and its pages get
    // the library name as it stands.
    if (tavra::LibraryManager *own = preview.movie->GetLibraryManager()) {
        if (tavra::Library *library = own->GetLibrary(preview.movie->GetPath(), false))
            preview.libraryName = library->GetName();
    }
    return true;
}

bool ReadItems(const Bstrlib::BString &documentName, std::vector<TrelinItem> &read)
{
    std::vector<PageEntry> pages;
    if (!ReadPages(DocumentPath(documentName), pages))
        return false;
    PreviewMap previews;
    for (const PageEntry &page : pages) {
        // Pages may share a preview file. With paths A, B, A the third page is skipped here, so
        // two movies are loaded and the root learns each once.
        if (previews.count(page.previewPath))
            continue;
        auto preview = std::make_shared<PagePreview>();
        previews.emplace(page.previewPath, preview);
        if (!LoadPreview(page.previewPath, *preview))
            return false;
    }
    // A second pass, run when every path has its movie, so the map lookup below always finds an
    // entry. The map keeps the movies alive while the titles are looked up.
    for (const PageEntry &page : pages) {
        const PagePreview &preview = *previews[page.previewPath];
        TrelinItem item;
        item.SetName(TrelinBuilder::LocalizeTitle(page.title, preview.movie.get()));
        item.SetPage(page.pageName, page.componentName, preview.libraryName);
        // Taken before the item is appended, so indexes run 0, 1, 2 in document order.
        item.SetIndex(int(read.size()));
        read.push_back(std::move(item));
    }
    return true;
}

} // namespace

// For "[[key]]", of length 7, the substring starts at 2 and takes 7 - 4 = 3 characters, "key".
// Only the opening brackets are tested; the last two characters are dropped whatever they are.
// Without a movie the title comes back unchanged, brackets included.
Bstrlib::BString TrelinBuilder::LocalizeTitle(const Bstrlib::BString &title, tavra::Movie *movie)
{
    // A lone "[" or "[[" is a title like any other.
    if (title.length() < 4 || title.character(0) != u'[' || title.character(1) != u'[' || !movie)
        return title;
    return movie->GetLocale()->GetString(title.substr(2, title.length() - 4));
}

bool TrelinBuilder::Read(const Bstrlib::BString &documentName, std::vector<TrelinItem> &items)
{
    // Filled apart from the caller's list and moved over only on success, which is what leaves
    // items untouched when a later page or preview fails.
    std::vector<TrelinItem> read;
    if (!ReadItems(documentName, read)) {
        tavra::Debug::AssertFailure(u"false", u"" __FILE__, __LINE__);
        DebugPrint(u"TrelinReader:operator(): xmlDoc.Parse failed");
        return false;
    }
    // A repeated read lists the pages once, not once per read.
    items = std::move(read);
    return true;
}

} // namespace Qxv::Services::Launcher
