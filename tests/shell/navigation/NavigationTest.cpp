// Navigation between pages of a running movie: lookup, history, back and home,
// shell commands, and the requests that swap the pages as their scripts say.
#include "platform/process/Program.h"
#include "platform/process/ProgramTable.h"
#include "shell/IBinarySerializable.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "shell/Request.h"
#include "tavra/include/Component.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/MovieClip.h"
#include "tests/support/Narrow.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/ShellScene.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::Narrow;

using Bstrlib::BString;
using testsupport::ShellContent;

lodrin::URL Url(const char16_t *text) { return lodrin::URL(BString(text)); }

// Scripts of the animated page: they note the request's events and answer them when told.
const std::u16string kAnimScript = u"anim_in = 0\n"
                                   u"anim_out = 0\n"
                                   u"anim_url = _request.URL:ToString(0)\n"
                                   u"_request.NavigateInFrom:connect(function(d) anim_in = anim_in + 1; anim_dir = d end)\n"
                                   u"_request.NavigateOutTo:connect(function(d) anim_out = anim_out + 1 end)\n";

// SetUp writes the pages, Start runs the movie and fetches its navigation and dock, and the tests
// navigate by URL. Frames then move a request through its phases: the old page goes out, the new
// one attaches and comes in, and the old request is cleaned up.
class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Home, Mail and Anim are the components the pages can attach. "Missing", which
        // broken.page asks for, is left out on purpose so that its attach fails.
        shell.content.Write(u"pages.tvx", ShellContent::LibraryMovie({{u"Home", u""}, {u"Mail", u""}, {u"Anim", u""}}));
        shell.content.Write(u"scripts\\anim.lua", kAnimScript);
        // mail.page runs this script, so any test that visits it also shows that an error in a
        // page's script does not stop the navigation.
        shell.content.Write(u"scripts\\broken.lua", u"error('page script failed')");
        shell.content.Write(
            u"trelin.xml",
            u"<Trelin TavraPath=\"root.tvx\"><Navigation><PageGroup>"
            u"<Page Name=\"home.page\" Order=\"1\" Default=\"true\" PackageName=\"h\" Title=\"Home\">"
            u"  <ComponentReference Name=\"page\" TavraPath=\"pages.tvx\" Component=\"Home\" SmartComponent=\"true\"/></Page>"
            u"<Page Name=\"mail.page\" Order=\"2\" PackageName=\"m\" Title=\"Mail\" ExternalScriptPath=\"scripts\\broken.lua\">"
            u"  <ComponentReference Name=\"page\" TavraPath=\"pages.tvx?folder=inbox&amp;view=list\" Component=\"Mail\""
            u"                      SmartComponent=\"true\"/></Page>"
            u"<Page Name=\"anim.page\" Order=\"3\" PackageName=\"a\" Title=\"Anim\" ExternalScriptPath=\"scripts\\anim.lua\">"
            u"  <ComponentReference Name=\"page\" TavraPath=\"pages.tvx?view=grid\" Component=\"Anim\" SmartComponent=\"true\"/>"
            u"</Page>"
            u"<Page Name=\"bare.page\" Order=\"4\" PackageName=\"b\"/>"
            u"<Page Name=\"broken.page\" Order=\"5\" PackageName=\"x\">"
            u"  <ComponentReference Name=\"page\" TavraPath=\"pages.tvx\" Component=\"Missing\" SmartComponent=\"true\"/></Page>"
            u"<PageGroup Name=\"more\">"
            u"  <Page Name=\"about.page\" Order=\"1\" PackageName=\"x\" Title=\"About\">"
            u"    <ComponentReference Name=\"page\" TavraPath=\"pages.tvx\" Component=\"Home\" SmartComponent=\"true\"/></Page>"
            u"  <Page Name=\"settings.page\" Order=\"2\" Default=\"true\" PackageName=\"s\" Title=\"Settings\">"
            u"    <ComponentReference Name=\"page\" TavraPath=\"pages.tvx\" Component=\"Mail\" SmartComponent=\"true\"/></Page>"
            u"</PageGroup>"
            u"</PageGroup></Navigation><DialogManager><DialogGroup/></DialogManager></Trelin>");
    }

    // Start must run before anything else here is used, since the other helpers go through the
    // pointers it sets.
    void Start(const std::u16string &movie = ShellContent::RootMovie())
    {
        shell.Start(movie);
        navigation = &shell.Navigation();
        dock = shell.Dock(u"GizmoDock");
    }

    // The oldest entry comes first, so back() is the one NavigateBack would take next.
    std::vector<std::string> History()
    {
        std::vector<std::string> out;
        for (const lodrin::URL &url : navigation->GetHistory())
            out.push_back(Narrow(url.ToString()));
        return out;
    }

    // The nodes under the dock.
    std::vector<void *> DockChildren()
    {
        std::vector<void *> children;
        for (const lodrin::SwigScriptObject &node : dock->GetLuaNodes())
            children.push_back(node.object);
        return children;
    }

    // This is the state of the current request's page, and null until that page is attached. After
    // a further Navigate it no longer reaches the page being left, so a test that still needs that
    // state has to keep it or go through the previous request.
    lua_State *PageState()
    {
        Trelin::Request *request = navigation->GetCurrentRequest();
        if (!request || !request->GetRootComponent())
            return nullptr;
        return request->GetRootComponent()->GetComponentClip()->GetLUAState();
    }

    // Without a state the answer is a text that matches no expected value, so the comparison fails
    // readably and no null state reaches Lua.
    std::string Eval(lua_State *L, const std::string &expression)
    {
        return L ? testsupport::EvalChunk(L, expression) : "no state";
    }

    testsupport::ShellScene shell;
    Trelin::Navigation *navigation = nullptr;
    tavra::Group *dock = nullptr;
};

TEST_F(NavigationTest, FirstNavigationAttachesThePageAndComesIn)
{
    Start();
    std::vector<int> navigated;
    // The recorder keeps a pointer to the vector, so the directions are still compared through
    // navigated itself.
    struct Recorder {
        std::vector<int> *seen;
        void On(int direction) { seen->push_back(direction); }
    } recorder{&navigated};
    navigation->OnNavigate.Connect(&recorder, &Recorder::On);

    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://home.page")));
    // The signal has fired once, with direction 0, by the time Navigate returns; no frame was
    // needed.
    EXPECT_EQ(navigated, std::vector<int>{0});
    EXPECT_TRUE(History().empty()) << "the first navigation of a run pushes nothing";
    EXPECT_EQ(Narrow(navigation->GetCurrentURL().ToString()), "Trelin://home.page");
    Trelin::Request *request = navigation->GetCurrentRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(request->GetHasPreviousRequest());
    tavra::Component *component = request->GetRootComponent();
    ASSERT_NE(component, nullptr) << "with no previous page, the page attaches at once";
    EXPECT_EQ(component->GetParent(), dock);
    // The page is in the dock but not yet visible. The next frame raises its opacity to 100 and,
    // with no script holding it back, ends the navigation.
    EXPECT_EQ(component->GetOpacity().Get(), lodrin::fixed());
    EXPECT_EQ(Narrow(navigation->GetTitle()), "Home");
    EXPECT_EQ(shell.host.renderRequests, std::vector<std::uintptr_t>{2});
    EXPECT_FALSE(shell.host.inputAllowed);
    EXPECT_EQ(shell.host.softkeyClears, 1);
    // Dialogs stay disabled from here until the page is in, as input does.
    EXPECT_FALSE(shell.Dialogs().GetDialogsEnabled());

    EXPECT_EQ(shell.Frame(), 1);
    EXPECT_EQ(component->GetOpacity().Get(), lodrin::fixed::FromInt(100));
    EXPECT_TRUE(shell.host.inputAllowed);
    EXPECT_TRUE(shell.Dialogs().GetDialogsEnabled());
    shell.Settle();
    // A still page asks for no frames.
    EXPECT_FALSE(shell.movie->IsUpdatePending());
    shell.Frame();
    EXPECT_FALSE(shell.movie->IsUpdatePending());
}

TEST_F(NavigationTest, TheNextPageWaitsForThePreviousToGoOut)
{
    Start();
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://home.page")));
    shell.Settle();
    Trelin::Request *first = navigation->GetCurrentRequest();

    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://mail.page")));
    Trelin::Request *second = navigation->GetCurrentRequest();
    EXPECT_EQ(second->GetPreviousRequest(), first);
    EXPECT_TRUE(first->IsNavigatingOut());
    EXPECT_EQ(second->GetRootComponent(), nullptr) << "attached once the previous page is out";
    // What goes into the history is the page being left, not the one being entered.
    EXPECT_EQ(History(), std::vector<std::string>{"Trelin://home.page"});
    EXPECT_EQ(Narrow(navigation->GetTitle()), "Mail");

    shell.Frame();
    ASSERT_NE(second->GetRootComponent(), nullptr);
    // The page's default parameters join the URL; its broken script stops nothing.
    EXPECT_EQ(Narrow(second->GetURL().ToString()), "Trelin://mail.page?folder=inbox&view=list");
    // While the new page comes in, both pages hang in the dock. The old one leaves when its
    // request is cleaned up, after which the new one is the single child.
    EXPECT_EQ(DockChildren().size(), 2u);
    shell.Settle();
    EXPECT_FALSE(second->GetHasPreviousRequest()) << "the previous request is cleaned up once this one is in";
    EXPECT_EQ(DockChildren(), std::vector<void *>{second->GetRootComponent()});
    EXPECT_GE(shell.host.compactions, 1);
    EXPECT_TRUE(shell.host.inputAllowed);
}

TEST_F(NavigationTest, RequestsFollowTheirPageScripts)
{
    Start();
    // The page's own path has view=grid as its default. The URL asks for view=detail, and that
    // value must win when the two are joined.
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://anim.page?view=detail")));
    // The state is kept in L because PageState will follow the current request to the next page,
    // while the test goes on talking to this one.
    lua_State *L = PageState();
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(Eval(L, "swig_type(_request)"), "Trelin::Request *") << "published as soon as the page's state exists";
    shell.Frame();
    // The URL the script sees keeps its own value of a default parameter.
    EXPECT_EQ(Eval(L, "anim_url"), "Trelin://anim.page?view=detail");
    // Once the frame has run, the script has heard NavigateInFrom exactly once, with the same
    // direction 0 that OnNavigate reports for a first navigation.
    EXPECT_EQ(Eval(L, "anim_in"), "1");
    EXPECT_EQ(Eval(L, "anim_dir"), "0");
    EXPECT_EQ(Eval(L, "swig_type(_request)"), "Trelin::Request *");
    Trelin::Request *anim = navigation->GetCurrentRequest();

    // A second navigation: the animated page is asked out and stays until it says so.
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://home.page")));
    Trelin::Request *home = navigation->GetCurrentRequest();
    EXPECT_EQ(Eval(L, "anim_out"), "1");
    // The frames pass without effect: the script listens to NavigateOutTo, so the page counts as
    // out only after NavigateComplete, and home.page may not attach before that.
    for (int i = 0; i < 3; ++i)
        shell.Frame();
    EXPECT_EQ(home->GetRootComponent(), nullptr);
    EXPECT_EQ(testsupport::RunChunk(L, "_request:NavigateComplete()"), "");
    shell.Frame();
    EXPECT_NE(home->GetRootComponent(), nullptr);
    shell.Settle();
    EXPECT_FALSE(home->GetHasPreviousRequest());
    (void)anim;
}

// The softkeys on the strip are the page's: they stay while it animates out and go
// when the next page comes, before that page's scripts set their own.
TEST_F(NavigationTest, APagesSoftkeysGoWhenTheNextPageComes)
{
    Start();
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://anim.page")));
    shell.Settle();
    EXPECT_EQ(shell.host.currentSoftkeyClears, 0) << "the first page takes nobody's softkeys away";
    // This completes the page's coming in. Its script listens to NavigateInFrom and never
    // completes by itself, so the first navigation would otherwise still be open when the next
    // begins.
    ASSERT_EQ(testsupport::RunChunk(PageState(), "_request:NavigateComplete()"), "");
    shell.Settle();

    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://home.page")));
    Trelin::Request *home = navigation->GetCurrentRequest();
    // PageState would answer null here, since home.page has no component yet. The animated page is
    // reached through the previous request instead.
    lua_State *anim = home->GetPreviousRequest()->GetRootComponent()->GetComponentClip()->GetLUAState();
    for (int i = 0; i < 3; ++i)
        shell.Frame();
    EXPECT_EQ(shell.host.currentSoftkeyClears, 0) << "the animated page is still going out";
    ASSERT_EQ(testsupport::RunChunk(anim, "_request:NavigateComplete()"), "");
    shell.Frame();
    ASSERT_NE(home->GetRootComponent(), nullptr);
    // The count goes up in the frame that attaches the next page, and settling afterwards adds
    // nothing to it.
    EXPECT_EQ(shell.host.currentSoftkeyClears, 1);
    shell.Settle();
    EXPECT_EQ(shell.host.currentSoftkeyClears, 1);
}

TEST_F(NavigationTest, AnAnimatedPageStaysInUntilItCompletes)
{
    Start();
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://home.page")));
    shell.Settle();
    // The second argument asks for the page being left to go into the history, the third for a
    // fade.
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://anim.page"), true, true));
    Trelin::Request *anim = navigation->GetCurrentRequest();
    // Fade: the previous page is transparent at once.
    EXPECT_EQ(anim->GetPreviousRequest()->GetRootComponent()->GetOpacity().Get(), lodrin::fixed());
    // The frames are enough for the previous page to go out and the new one to attach, but not to
    // end the in phase, which waits for the script.
    for (int i = 0; i < 4; ++i)
        shell.Frame();
    ASSERT_NE(anim->GetRootComponent(), nullptr);
    EXPECT_TRUE(anim->GetHasPreviousRequest()) << "the in phase waits for the script";
    EXPECT_EQ(testsupport::RunChunk(PageState(), "_request:NavigateComplete()"), "");
    shell.Frame();
    EXPECT_FALSE(anim->GetHasPreviousRequest());
}

TEST_F(NavigationTest, SameLocationTwiceIsRefusedUnlessItsParametersDiffer)
{
    Start();
    EXPECT_TRUE(navigation->Navigate(Url(u"Trelin://home.page")));
    EXPECT_EQ(shell.log.Count("2 last page is equal to current page"), 0);
    EXPECT_FALSE(navigation->Navigate(Url(u"Trelin://home.page")));
    EXPECT_EQ(shell.log.Count("2 last page is equal to current page"), 1);
    // The comparison covers the parameters too, so the same page with x=1 counts as another
    // location.
    EXPECT_TRUE(navigation->Navigate(Url(u"Trelin://home.page?x=1")));
    EXPECT_FALSE(navigation->Navigate(Url(u"Trelin://home.page?x=1")));
    EXPECT_TRUE(navigation->Navigate(Url(u"Trelin://home.page?x=2")));
    // The refused calls push nothing. Going to x=1 pushed the plain URL and going to x=2 pushed
    // x=1, so two entries stand after five calls.
    EXPECT_EQ(History(), (std::vector<std::string>{"Trelin://home.page", "Trelin://home.page?x=1"}));
}

TEST_F(NavigationTest, LookupWalksGroupsAndRefusesWhatItCannotShow)
{
    Start();
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://home.page")));
    struct Case {
        const char16_t *url;
        bool navigates;
        const char *page;
    };
    // Both kinds of slash are accepted between group and page, while the page's own path is
    // written with a backslash. A URL that names a group leads to its default page.
    const Case cases[] = {
        {u"Trelin://more/about.page", true, "Trelin://more\\about.page"},
        {u"Trelin://more\\settings.page", true, "Trelin://more\\settings.page"},
        {u"Trelin://more", true, "Trelin://more\\settings.page"},
        {u"Trelin://nowhere.page", false, nullptr},
        {u"Trelin://more/nowhere.page", false, nullptr},
        {u"Trelin://less/about.page", false, nullptr},
        {u"Trelin://bare.page", false, nullptr},
    };
    EXPECT_TRUE(shell.log.Has("0 navigate direction: 0"));
    EXPECT_TRUE(shell.log.Has("0 Beginning request"));
    EXPECT_TRUE(shell.log.Has("0 Canceling current dialogs and disabling new ones"));
    ASSERT_FALSE(shell.log.lines.empty());
    // The start and the end of the line are compared apart, because the part between them is not
    // fixed by this test.
    EXPECT_EQ(shell.log.lines[0].rfind("0 [Trelin][Navigation][", 0), 0u) << shell.log.lines[0];
    EXPECT_NE(shell.log.lines[0].find("] Navigating to Trelin://home.page"), std::string::npos) << shell.log.lines[0];
    for (const Case &c : cases) {
        // History and current URL are noted before each case, because a refused navigation must
        // leave both as they were.
        const std::vector<std::string> history = History();
        const std::string current = Narrow(navigation->GetCurrentURL().ToString());
        EXPECT_EQ(navigation->Navigate(Url(c.url)), c.navigates) << Narrow(BString(c.url));
        if (c.navigates) {
            EXPECT_EQ(Narrow(navigation->GetCurrentRequest()->GetPage()->GetPath().ToString()), c.page);
        } else {
            // bare.page is found but has nothing to show, so the message about a page that cannot
            // be found is not expected for it.
            if (std::u16string_view(c.url) != u"Trelin://bare.page") {
                EXPECT_TRUE(shell.log.Has("3 Unable to find page to navigate to: " + Narrow(BString(c.url))));
            }
            EXPECT_EQ(History(), history);
            EXPECT_EQ(Narrow(navigation->GetCurrentURL().ToString()), current);
        }
        shell.Settle();
    }
}

TEST_F(NavigationTest, BackReturnsToTheURLAsTheLeavingPageLeftIt)
{
    Start();
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://mail.page?box=in")));
    shell.Settle();
    // The page notes where its list stood in its request's own URL before it leaves.
    navigation->GetCurrentRequest()->GetURL().AddParameter(BString(u"scrolled"), BString(u"340"));
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://more/about.page")));
    shell.Settle();
    ASSERT_TRUE(navigation->NavigateBack());
    // Both parameters come back: "scrolled", added while the page was showing, and "box" from the
    // first navigation.
    EXPECT_EQ(Narrow(navigation->GetCurrentRequest()->GetURL().GetParameter(BString(u"scrolled"))), "340");
    EXPECT_EQ(Narrow(navigation->GetCurrentRequest()->GetURL().GetParameter(BString(u"box"))), "in");
}

TEST_F(NavigationTest, BackAndHome)
{
    Start();
    EXPECT_FALSE(navigation->NavigateBack()) << "an empty history";
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://home.page")));
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://mail.page")));
    // With false as its second argument the page being left, mail.page, is not pushed, so
    // home.page stays the single entry.
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://more/about.page"), false));
    EXPECT_EQ(History(), std::vector<std::string>{"Trelin://home.page"}) << "pushing was not asked for";
    // An entry can also be pushed without navigating. The history is now home.page, then
    // anim.page, and Back will try anim.page first.
    navigation->PushOntoHistory(Url(u"Trelin://anim.page"));
    shell.Settle();

    // Back to a page that was hidden meanwhile: refused, and the entry is gone.
    shell.host.SetPersistent(BString(u"Trelin://anim.page.hidden"), 1);
    EXPECT_FALSE(navigation->NavigateBack());
    EXPECT_EQ(History(), std::vector<std::string>{"Trelin://home.page"});
    EXPECT_TRUE(navigation->NavigateBack());
    // Going back takes its entry off and does not push the page being left, so the history is now
    // empty.
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(Narrow(navigation->GetCurrentURL().ToString()), "Trelin://home.page");
    shell.Settle();

    // Home is the first visible page in order, reached with a fade and no history.
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://more/about.page")));
    // With home.page hidden, the next page in order is mail.page, and that is where Home must
    // lead.
    shell.host.SetPersistent(BString(u"Trelin://home.page.hidden"), 1);
    shell.Settle();
    navigation->NavigateHome();
    // The entry pushed on the way to about.page is gone: Home empties the history and does not add
    // to it.
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(Narrow(navigation->GetCurrentURL().ToString()), "Trelin://mail.page");
    EXPECT_EQ(Narrow(navigation->GetCurrentRequest()->GetPreviousRequest()->GetPage()->GetPath().ToString()),
              "Trelin://more\\about.page");
    EXPECT_EQ(navigation->GetCurrentRequest()->GetPreviousRequest()->GetRootComponent()->GetOpacity().Get(),
              lodrin::fixed());

    // A handler that takes Home over leaves everything as it was.
    struct Taker {
        void On(bool &handled) { handled = true; }
    } taker;
    navigation->OnNavigateHome.Connect(&taker, &Taker::On);
    navigation->PushOntoHistory(Url(u"Trelin://mail.page"));
    shell.Settle();
    navigation->NavigateHome();
    // The pushed entry would have been cleared by an ordinary Home, so its survival shows that
    // nothing was done.
    EXPECT_EQ(History(), std::vector<std::string>{"Trelin://mail.page"});
}

TEST_F(NavigationTest, AHistoryOfPagesSwitchedToAllDayKeepsTheNewestEntries)
{
    Start();
    // Pages switched to from outside, over and over, without Home between them.
    const std::size_t depth = Trelin::Navigation::kHistoryDepth;
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://home.page")));
    for (std::size_t i = 1; i <= 3 * depth; ++i) {
        const std::string url = "Trelin://mail.page?n=" + std::to_string(i);
        // Copying character by character into UTF-16 is enough here, since the URL is plain ASCII.
        ASSERT_TRUE(navigation->Navigate(lodrin::URL(BString(std::u16string(url.begin(), url.end())))));
        shell.Settle();
    }
    // The last page visited is still current and not in the history. This push adds one more entry
    // and drops the oldest kept so far.
    navigation->PushOntoHistory(Url(u"Trelin://anim.page"));
    // Which switch each entry was.
    std::vector<std::string> switches;
    for (const lodrin::URL &url : navigation->GetHistory())
        switches.push_back(Narrow(url.GetParameter(BString(u"n"))));
    ASSERT_EQ(switches.size(), depth);
    EXPECT_EQ(History().back(), "Trelin://anim.page");
    // With a depth of 10, for example, there are 30 switches. The last ten entries are n=21 to
    // n=29 and then anim.page, so index 8 holds 29 and the front holds 21.
    EXPECT_EQ(switches[depth - 2], std::to_string(3 * depth - 1));
    EXPECT_EQ(switches.front(), std::to_string(2 * depth + 1)) << "the oldest went first";
    // Back walks the kept entries, newest first.
    ASSERT_TRUE(navigation->NavigateBack());
    shell.Settle();
    ASSERT_TRUE(navigation->NavigateBack());
    EXPECT_EQ(Narrow(navigation->GetCurrentRequest()->GetURL().GetParameter(BString(u"n"))),
              std::to_string(3 * depth - 1));
    EXPECT_EQ(History().size(), depth - 2);
}

TEST_F(NavigationTest, AMovieWithoutTheDockChangesNothing)
{
    // The root movie has the modal dock but not the one pages attach to, so Navigate fails after
    // Start has succeeded.
    Start(ShellContent::RootMovie(u"ModalDock"));
    try {
        navigation->Navigate(Url(u"Trelin://home.page"));
        ADD_FAILURE() << "navigated without a dock";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Navigation::Navigate could not find the tavra group GizmoDock");
    }
    EXPECT_TRUE(History().empty());
    // The dock is looked for before anything is changed: after the throw there is no current URL,
    // no request and no history.
    EXPECT_EQ(navigation->GetCurrentURL().GetType(), lodrin::URLType::Empty);
    EXPECT_EQ(navigation->GetCurrentRequest(), nullptr);
    navigation->PushOntoHistory(Url(u"Trelin://mail.page"));
    EXPECT_THROW(navigation->NavigateBack(), std::runtime_error);
    // A missing dock throws and keeps the entry, unlike a hidden page, whose entry is taken off
    // when Back is refused.
    EXPECT_EQ(History(), std::vector<std::string>{"Trelin://mail.page"}) << "back changed nothing either";
}

TEST_F(NavigationTest, ShellCommandsStartProgramsAndSayWhetherTheyStarted)
{
    Start();
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://home.page")));
    // This local type hides the fixture's Start from here on, which is why the movie is started
    // above it.
    struct Start {
        std::string program, commandLine;
    };
    std::vector<Start> starts;
    bool startWorks = true;
    // The starter stands in for the real program start. It captures by reference, so changing
    // startWorks later changes what it answers.
    navigation->SetProgramStarter([&](const BString &program, const BString &commandLine) {
        starts.push_back({Narrow(program), Narrow(commandLine)});
        return startWorks;
    });

    // A page named shell.page with a command starts a program instead of showing a page. Navigate
    // then answers what the starter answered.
    EXPECT_TRUE(navigation->Navigate(Url(u"Trelin://shell.page?command=\\Windows\\tmail.exe&parameters=-service")));
    // The group in front and the case of the name make no difference.
    EXPECT_TRUE(navigation->Navigate(Url(u"Trelin://more/SHELL.PAGE?command=ctlpnl.exe")));
    startWorks = false;
    EXPECT_FALSE(navigation->Navigate(Url(u"Trelin://shell.page?command=missing.exe")));
    // Without a command it is looked up as a page, and there is none.
    EXPECT_FALSE(navigation->Navigate(Url(u"Trelin://shell.page?parameters=x")));
    EXPECT_EQ(shell.log.Count("2 shouldn't add a shell-out to history since by the time you back to Trelin, it's as "
                              "if you went \"back\""),
              2);
    // The URL without a command never reached the starter, so four navigations make three starts.
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].program, "\\Windows\\tmail.exe");
    EXPECT_EQ(starts[0].commandLine, "-service");
    EXPECT_EQ(starts[1].program, "ctlpnl.exe");
    EXPECT_EQ(starts[1].commandLine, "");
    // Shell commands leave the navigation where it was: no history, and home.page still current.
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(Narrow(navigation->GetCurrentURL().ToString()), "Trelin://home.page");
}

TEST_F(NavigationTest, ShellCommandsGoThroughThePlatformsProgramStarts)
{
    Start();
    // The start log is shared by the whole process, so it is cleared before this test counts its
    // entries.
    platform::process::ClearStartLog();
    // No starter is set here, so the command goes to the platform, which looks the name up in this
    // table. /bin/true does nothing and exits with 0.
    platform::process::ProgramTable::Instance().Map(u"truth.exe", u"/bin/true");
    EXPECT_TRUE(navigation->Navigate(Url(u"Trelin://shell.page?command=truth.exe&parameters=a%20b")));
    EXPECT_FALSE(navigation->Navigate(Url(u"Trelin://shell.page?command=\\Windows\\nothing-here.exe")));
    // The table is a single instance for the process, so the entry is taken out again before later
    // tests run.
    platform::process::ProgramTable::Instance().Unmap(u"truth.exe");
    const auto starts = platform::process::StartLog();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NE(starts[0].pid, 0);
    EXPECT_EQ(starts[0].executable, "/bin/true");
    // A failed start is logged as well, with pid 0 and the error.
    EXPECT_EQ(starts[1].pid, 0);
    EXPECT_EQ(starts[1].error, platform::process::kErrorFileNotFound);
    int code = -1;
    // code starts as -1, so the 0 below can only come from the program's own exit.
    EXPECT_TRUE(platform::process::WaitForProgram(starts[0].pid, platform::process::kWaitForever, &code));
    EXPECT_EQ(code, 0);
}

TEST_F(NavigationTest, ThreeQuickNavigationsLeaveOnlyTheNewestPage)
{
    Start();
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://home.page")));
    shell.Frame();
    // No frame passes between the three calls, so each request begins while the one before it is
    // still unfinished. Settling must clean up the whole chain and leave a single component in the
    // dock.
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://mail.page")));
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://more/about.page")));
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://more/settings.page")));
    shell.Settle();
    Trelin::Request *last = navigation->GetCurrentRequest();
    EXPECT_FALSE(last->GetHasPreviousRequest());
    ASSERT_NE(last->GetRootComponent(), nullptr);
    EXPECT_EQ(DockChildren(), std::vector<void *>{last->GetRootComponent()});
    // One page shows, and its library holds one reference: leaving it releases it.
    last = nullptr;
    shell.root.navigation.reset();
    EXPECT_FALSE(shell.movie->GetLibraryManager()->HasEntry(BString(u"pages")));
}

TEST_F(NavigationTest, APageThatCannotAttachInAFrameLeavesTheFrameWhole)
{
    Start();
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://home.page")));
    shell.Settle();
    // Navigate still answers true: the page exists, and attaching it has to wait until home.page
    // is out.
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://broken.page")));
    // The previous page goes out in the next frame, and the attach fails inside it.
    shell.Settle();
    // The failure is caught and logged within the frame, so the frame runs to its end and the next
    // line shows that home.page's going out was completed.
    EXPECT_TRUE(shell.log.Has("3 The next page could not be attached: Page::Attach could not set the GizmoRoot "
                              "character on the root component"));
    EXPECT_TRUE(shell.log.Has("0 Navigate out complete: Trelin://home.page"));
    // The movie goes on: another navigation works.
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://mail.page")));
    shell.Settle();
    Trelin::Request *mail = navigation->GetCurrentRequest();
    ASSERT_NE(mail->GetRootComponent(), nullptr);
    EXPECT_TRUE(shell.log.Has("0 Navigate in complete: Trelin://mail.page?folder=inbox&view=list"));
    EXPECT_TRUE(shell.log.Has("0 Finished cleaning up a request"));
}

TEST_F(NavigationTest, ChromeSettersNotifyEveryTime)
{
    Start();
    int tabs = 0, opacity = 0, titlebar = 0, titles = 0;
    // One small type serves all four signals, each instance counting into its own variable.
    struct Counter {
        int *n;
        void On() { ++*n; }
    } tabCounter{&tabs}, opacityCounter{&opacity}, titlebarCounter{&titlebar}, titleCounter{&titles};
    navigation->OnTabVisibilityChanged.Connect(&tabCounter, &Counter::On);
    navigation->OnTabTrayOpacityChanged.Connect(&opacityCounter, &Counter::On);
    navigation->OnTitlebarVisibilityChanged.Connect(&titlebarCounter, &Counter::On);
    navigation->OnTitleChanged.Connect(&titleCounter, &Counter::On);
    navigation->SetTabVisibility(true);
    // Setting the same value again still notifies, which makes the count 2.
    navigation->SetTabVisibility(true);
    navigation->SetTabTrayOpacity(lodrin::fixed::FromRaw(0x8000));
    navigation->SetTitlebarVisibility(false);
    EXPECT_EQ(tabs, 2);
    EXPECT_EQ(navigation->GetTabTrayOpacity(), lodrin::fixed::FromRaw(0x8000));
    // Each setter above notified once, and this navigation sets the tray opacity and the title bar
    // again, so both counts reach 2. The title is set here for the first time, hence 1.
    ASSERT_TRUE(navigation->Navigate(Url(u"Trelin://home.page")));
    // A navigation shows the title bar and the full tab tray again.
    EXPECT_TRUE(navigation->GetTitlebarVisibility());
    EXPECT_EQ(navigation->GetTabTrayOpacity(), lodrin::fixed::FromInt(100));
    EXPECT_EQ(opacity, 2);
    EXPECT_EQ(titlebar, 2);
    EXPECT_EQ(titles, 1);
}

// A value that crosses a navigation through the memory settings.
class Counter : public Trelin::IBinarySerializable {
public:
    // The value goes out as two bytes, low byte first, and the answer is their count. 513 becomes
    // 1, 2; bits above the sixteenth would be lost.
    int Serialize(std::vector<std::uint8_t> &bytes) override
    {
        bytes = {std::uint8_t(value), std::uint8_t(value >> 8)};
        return 2;
    }
    bool Deserialize(const std::vector<std::uint8_t> &bytes) override
    {
        // Any other length is refused before value is touched, so a failed read keeps the old
        // value.
        if (bytes.size() != 2)
            return false;
        // The bytes 1, 2 give 1 + 2 * 256 = 513.
        value = bytes[0] | (bytes[1] << 8);
        return true;
    }
    int value = 0;
};

TEST_F(NavigationTest, ObjectsCrossInURLParameters)
{
    Start();
    lodrin::URL url = Url(u"Trelin://mail.page");
    Counter sent;
    // The two bytes of 513 differ, so a mix-up of their order would show: it would read back as
    // 258.
    sent.value = 513;
    Trelin::Navigation::SerializeToURLParameter(url, BString(u"message"), sent);
    // The URL carries a key to the stored bytes and not the bytes themselves.
    EXPECT_EQ(Narrow(url.ToString()), "Trelin://mail.page?message=store_0");
    Counter received;
    EXPECT_TRUE(Trelin::Navigation::DeserializeFromURLParameter(url, BString(u"message"), received));
    EXPECT_EQ(received.value, 513);
    // A parameter the URL does not have gives false, and so does a key under which nothing was
    // stored.
    EXPECT_FALSE(Trelin::Navigation::DeserializeFromURLParameter(url, BString(u"other"), received));
    lodrin::URL stale = Url(u"Trelin://mail.page?message=store_9");
    EXPECT_FALSE(Trelin::Navigation::DeserializeFromURLParameter(stale, BString(u"message"), received));
}

} // namespace
