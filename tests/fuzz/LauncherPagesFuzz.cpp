// The programs page walks the pages of the shell's configuration document (a file
// anyone can replace) and loads the preview movie each names: any bytes give the
// pages' items, each titled and named from the document, or a refusal that
// leaves the list as it was; the shell's page names are looked up the same way.
#include "services/launcher/ShellPageNames.h"
#include "services/launcher/TrelinBuilder.h"
#include "tests/support/ShellContent.h"
#include "tests/fuzz/FuzzDevice.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Qxv::Services::Launcher;

void WriteUtf16(const std::string &root, std::string_view relative, const std::u16string &text)
{
    std::u16string document = u"\xFEFF" + text;
    fuzzdevice::Write(root, relative,
                      std::string_view(reinterpret_cast<const char *>(document.data()), document.size() * 2));
}

const std::string &Device()
{
    const std::string &root = fuzzdevice::Root("launcher_pages");
    static const bool filled = [&] {
        // A preview the documents can name, with its language file beside it.
        std::u16string movie = testsupport::ShellContent::LibraryMovie({{u"HomePreview", u""}, {u"CallsPreview", u""}});
        movie.insert(movie.find(u"<LibraryManager>"), u"<Locale><Directory Value=\".\\locales\\\"/></Locale>");
        WriteUtf16(root, "Windows/previews.tvx", movie);
        WriteUtf16(root,
                   "Windows/locales/en-us/previews.en-us.xml",
                   u"<?xml version=\"1.0\" encoding=\"utf-16\"?><xliff version=\"1.0\"><file><body>"
                   u"<trans-unit id=\"calls_title\"><source>Calls and more</source></trans-unit>"
                   u"</body></file></xliff>");
        return true;
    }();
    (void)filled;
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzdevice::Write(Device(), "Windows/Trelin.xml", std::string_view(reinterpret_cast<const char *>(data), size));

    TrelinItem kept;
    kept.SetPage(Bstrlib::BString(u"kept"), Bstrlib::BString(u"Kept"), Bstrlib::BString(u"keptLibrary"));
    std::vector<TrelinItem> items{kept};
    if (TrelinBuilder::Read(Bstrlib::BString(TrelinBuilder::kDocument), items)) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const TrelinItem &item = items[i];
            if (item.GetIndex() != static_cast<int>(i) || static_cast<std::size_t>(item.GetPageName().length()) > size ||
                static_cast<std::size_t>(item.GetComponentName().length()) > size)
                std::abort();
            // Every page the programs page lists is one the shell offers.
            if (item.GetPageName().length() != 0 &&
                !IsShellPageName(item.GetPageName(), Bstrlib::BString(u"\\Windows\\Trelin.xml")))
                std::abort();
        }
    } else if (items.size() != 1 || items[0].GetPageName() != u"kept") {
        std::abort();
    }
    IsShellPageName(Bstrlib::BString(u"home.page"), Bstrlib::BString(u"\\Windows\\Trelin.xml"));
    return 0;
}
