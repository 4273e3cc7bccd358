// The shell's pages as launch items: read from the first page group of the
// configuration document, titled through their preview movie, each preview loaded
// once and made known to the shell's root movie; any broken page fails the read.
#include "services/launcher/LaunchManagers.h"
#include "services/launcher/ShellPreviewHost.h"
#include "services/launcher/TrelinBuilder.h"
#include "tests/services/launcher/LauncherFixture.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/ShellContent.h"
#include "tests/support/TraceCollector.h"

#include "tavra/include/Library.h"
#include "tavra/include/LibraryManager.h"

namespace {

using namespace Qxv::Services::Launcher;
using Bstrlib::BString;

// Stands in for the shell: hands out empty movies and counts the requests, which lets a test see
// how often a preview was really loaded.
class CountingHost : public ShellPreviewHost {
public:
    boost::intrusive_ptr<tavra::Movie> CreatePreviewMovie() override
    {
        ++created;
        return boost::intrusive_ptr<tavra::Movie>(new tavra::Movie);
    }
    // The pointer is borrowed; the host keeps the reference.
    tavra::Movie *GetRootMovie() override { return root.get(); }
    Bstrlib::BString GetLocaleCode() override { return BString(u"en-us"); }

    int created = 0;
    // Lives as long as the host, so libraries that a read makes known to it can still be looked up
    // when the read is over.
    boost::intrusive_ptr<tavra::Movie> root{new tavra::Movie};
};

class TrelinBuilderTest : public launchertest::LauncherFixture {
protected:
    void SetUp() override
    {
        // The host goes in before any read, because the builder gets its preview movies, root
        // movie and locale code through it.
        ShellPreviewHost::Install(&host);
        testsupport::g_traces.clear();
        tavra::Debug::OnTrace.Connect(&testsupport::CollectTrace);
        // The preview finds its language file in "locales" beside it.
        std::u16string movie = testsupport::ShellContent::LibraryMovie({{u"HomePreview", u""}, {u"CallsPreview", u""}});
        // The locale element has to stand before the library manager. If the generated movie had
        // no such tag, find would return npos and insert would throw, so a changed generator shows
        // up here at once.
        movie.insert(movie.find(u"<LibraryManager>"), u"<Locale><Directory Value=\".\\locales\\\"/></Locale>");
        WriteDocument(movie, "Windows/previews.tvx");
        // The en-us folder and file name match the host's locale code, and the unit's id is the
        // text between the double brackets of the calls page's title.
        WriteDocument(u"<?xml version=\"1.0\" encoding=\"utf-16\"?><xliff version=\"1.0\"><file><body>"
                      u"<trans-unit id=\"calls_title\"><source>Calls and more</source></trans-unit>"
                      u"</body></file></xliff>",
                      "Windows/locales/en-us/previews.en-us.xml");
    }
    void TearDown() override
    {
        tavra::Debug::OnTrace.Disconnect(&testsupport::CollectTrace);
        // The host is a member of the test and dies after TearDown, so the installed pointer is
        // taken back while it is still valid.
        ShellPreviewHost::Install(nullptr);
    }

    // The arguments are pasted in without XML escaping, so they must already be valid as attribute
    // text or markup.
    static std::u16string Page(const std::u16string &name, const std::u16string &title, const std::u16string &refs)
    {
        return u"<Page Name=\"" + name + u"\" Title=\"" + title + u"\">" + refs + u"</Page>";
    }
    static std::u16string Selected(const std::u16string &component, const std::u16string &path = u"previews.tvx")
    {
        return u"<ComponentReference Name=\"icon_selected\" TavraPath=\"" + path + u"\" Component=\"" + component + u"\"/>";
    }
    // The pages land in the first group; whatever is passed as more follows that group inside
    // Navigation.
    static std::u16string Document(const std::u16string &pages, const std::u16string &more = u"")
    {
        return u"<Trelin><Navigation><PageGroup>" + pages + u"</PageGroup>" + more + u"</Navigation></Trelin>";
    }

    CountingHost host;
};

TEST_F(TrelinBuilderTest, EveryPageOfTheFirstGroupBecomesAnItem)
{
    // The calls page lists another reference before icon_selected, which must be passed over. The
    // third title is a lone bracket, which must come through as plain text and not as the start of
    // a string key.
    WriteDocument(Document(Page(u"home.page", u"Home", Selected(u"HomePreview")) +
                               Page(u"calls.page", u"[[calls_title]]", u"<ComponentReference Name=\"icon\"/>" + Selected(u"CallsPreview")) +
                               Page(u"plain.page", u"[", Selected(u"HomePreview")),
                           u"<PageGroup>" + Page(u"other.page", u"Other", Selected(u"HomePreview")) + u"</PageGroup>"));
    std::vector<TrelinItem> items;
    ASSERT_TRUE(TrelinBuilder::Read(BString(u"Trelin.xml"), items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(host.created, 1); // one preview path, one load
    const char16_t *names[] = {u"Home", u"Calls and more", u"["};
    const char16_t *pages[] = {u"home.page", u"calls.page", u"plain.page"};
    const char16_t *components[] = {u"HomePreview", u"CallsPreview", u"HomePreview"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].GetIndex(), int(i));
        EXPECT_EQ(std::u16string(items[i].GetName().view()), names[i]);
        EXPECT_EQ(items[i].GetPageName(), pages[i]);
        EXPECT_EQ(items[i].GetComponentName(), components[i]);
        EXPECT_GT(items[i].GetLibraryName().length(), 0);
        // All three items share one library, since their previews come from the same path.
        EXPECT_EQ(items[i].GetLibraryName(), items[0].GetLibraryName());
    }
    // The shell's pages can bind characters of the preview by its library's name.
    EXPECT_TRUE(host.root->GetLibraryManager()->GetLibrary(items[0].GetLibraryName(), false));

    // A repeated read lists each page once.
    ASSERT_TRUE(TrelinBuilder::Read(BString(u"Trelin.xml"), items));
    // The second read gets the vector that already holds three items, so appending would give six.
    EXPECT_EQ(items.size(), 3u);
}

// Each case starts with a list of one default item and expects it to be still there after the
// failure. In the second case the first page is good, so pages already read must not leak into the
// caller's list when a later page fails.
TEST_F(TrelinBuilderTest, BrokenDocumentsFailTheWholeReadAndKeepTheList)
{
    testsupport::DebugCapture debug;
    struct Case {
        const char *what;
        std::u16string document;
        const char16_t *trace;
    } cases[] = {
        {"no Navigation", u"<Trelin><PageGroup/></Trelin>", u"TrelinReader:operator(): xmlDoc.Parse failed"},
        {"a page without its preview",
         Document(Page(u"home.page", u"Home", Selected(u"HomePreview")) +
                  Page(u"calls.page", u"Calls", u"<ComponentReference Name=\"Icon_Selected\" TavraPath=\"previews.tvx\"/>")),
         u"TrelinXMLParser::ReadPreviewComponent failed"},
        {"a preview that does not load", Document(Page(u"home.page", u"Home", Selected(u"HomePreview", u"missing.tvx"))),
         u"TrelinReader:operator(): xmlDoc.Parse failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteDocument(c.document);
        std::vector<TrelinItem> items(1);
        // Cleared for each case, so the assertion found below comes from this read and not from an
        // earlier one.
        testsupport::g_traces.clear();
        EXPECT_FALSE(TrelinBuilder::Read(BString(u"Trelin.xml"), items));
        EXPECT_EQ(items.size(), 1u);
        EXPECT_TRUE(testsupport::Asserted(u"false"));
        EXPECT_TRUE(debug.Contains(c.trace));
    }
    // A document that does not exist is reported by its own trace, which also shows that the name
    // is looked up below \Windows.
    std::vector<TrelinItem> items;
    EXPECT_FALSE(TrelinBuilder::Read(BString(u"None.xml"), items));
    EXPECT_TRUE(debug.Contains(u"CheckFileExist(TrelinDeserializer): can not find \\Windows\\None.xml"));
}

// An empty group is a success, unlike a broken one: the two items passed in are dropped. The page
// in the second group is not used instead, and its preview is not even loaded, as the count of 0
// shows.
TEST_F(TrelinBuilderTest, AnEmptyFirstGroupReadsAsNoPages)
{
    WriteDocument(Document(u"", u"<PageGroup>" + Page(u"other.page", u"Other", Selected(u"HomePreview")) + u"</PageGroup>"));
    std::vector<TrelinItem> items(2);
    EXPECT_TRUE(TrelinBuilder::Read(BString(u"Trelin.xml"), items));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(host.created, 0);
}

TEST_F(TrelinBuilderTest, TheManagerListsThePagesOfTheShellsDocument)
{
    WriteDocument(Document(Page(u"home.page", u"Home", Selected(u"HomePreview"))));
    auto *collection = TrelinManager_Instance()->GetLaunchItems();
    EXPECT_EQ(collection->GetCount(), 1);
    // Asking the manager again must not add the page a second time.
    auto *again = TrelinManager_Instance()->GetLaunchItems();
    EXPECT_EQ(again->GetCount(), 1);
    EXPECT_TRUE(again->GetMutableItem(0)->Launch());
    // Each call handed back a raw pointer with a reference the caller owns, so both are released
    // by hand.
    intrusive_ptr_release(collection);
    intrusive_ptr_release(again);
}

} // namespace
