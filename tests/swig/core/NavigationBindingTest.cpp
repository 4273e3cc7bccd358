// Scripts driving navigation: page iterators, objects passed between pages in
// URLs, requests completed by script, and requests kept after they ended.
#include "foundation/SwigBinding.h"
#include "shell/IBinarySerializable.h"
#include "shell/Navigation.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "shell/Request.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/ShellScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bstrlib::BString;
using testsupport::ShellContent;

lodrin::URL Url(const char16_t *text) { return lodrin::URL(BString(text)); }

// Each test gets a started shell with three pages and an empty group, plus a script state in which
// the shell's navigation is the global "navigation". The three pages share one movie component,
// Home, so tests tell them apart by title and not by content.
class NavigationBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The movie and the configuration that refers to it must both be in place before Start(),
        // since the tests navigate to these pages without loading anything more.
        shell.content.Write(u"pages.tvx", ShellContent::LibraryMovie({{u"Home", u""}}));
        // The Order values run 4, 9, 2 in the text, so a walk that merely followed the document
        // would give Home, Next, Last. The walk test relies on that difference.
        shell.content.Write(
            u"trelin.xml",
            u"<Trelin TavraPath=\"root.tvx\"><Navigation><PageGroup>"
            u"<Page Name=\"home.page\" Order=\"4\" PackageName=\"h\" Title=\"Home\">"
            u"  <ComponentReference Name=\"page\" TavraPath=\"pages.tvx\" Component=\"Home\" SmartComponent=\"true\"/></Page>"
            u"<Page Name=\"next.page\" Order=\"9\" PackageName=\"n\" Title=\"Next\">"
            u"  <ComponentReference Name=\"page\" TavraPath=\"pages.tvx\" Component=\"Home\" SmartComponent=\"true\"/></Page>"
            u"<Page Name=\"last.page\" Order=\"2\" PackageName=\"l\" Title=\"Last\">"
            u"  <ComponentReference Name=\"page\" TavraPath=\"pages.tvx\" Component=\"Home\" SmartComponent=\"true\"/></Page>"
            u"<PageGroup Name=\"empty\"/>"
            u"</PageGroup></Navigation><DialogManager><DialogGroup/></DialogManager></Trelin>");
        shell.Start();
        state.Set("navigation", &shell.Navigation(), Trelin::Navigation::s_pvSwigType);
    }

    // The shell is declared before the script state, so it is destroyed after it: values the state
    // still holds when it closes refer to a navigation that exists.
    testsupport::ShellScene shell;
    testsupport::CoreScriptState state;
};

TEST_F(NavigationBindingTest, IteratorsWalkTheGroupsPagesInOrder)
{
    // The loop calls Next() before it reads a key, yet the first page is not skipped. First()
    // therefore only places the iterator ahead of the first entry and answers whether there is
    // one.
    EXPECT_EQ(state.Run("walk = {}\n"
                        "local pages = navigation.TopLevelPageGroup.Pages\n"
                        "count = pages:GetCount()\n"
                        "assert(pages:First())\n"
                        "while pages:Next() do walk[#walk + 1] = pages:GetKey() .. '=' .. pages:GetValue().Title end\n"
                        "walk = table.concat(walk, ' ')"),
              "");
    // The keys are the pages' Order values, sorted: 2, 4, 9. The nested group "empty" is not a
    // page and does not count towards the 3.
    EXPECT_EQ(state.Eval("count .. ': ' .. walk"), "3: 2=Last 4=Home 9=Next");
    EXPECT_EQ(state.Eval("swig_type(navigation.TopLevelPageGroup.Pages)"),
              "lodrin::ILUAMapIterator<int,Trelin::Page > *|ILUAMapIteratorIntPage *");

    // FindGroup answers with a pointer, and the assertion below ends the test before a null could
    // be handed to the script.
    Trelin::PageGroup *empty = shell.Navigation().GetTopLevelPageGroup()->FindGroup(BString(u"empty"));
    ASSERT_NE(empty, nullptr);
    state.Set("empty", empty, Trelin::PageGroup::s_pvSwigType);
    // With no pages, First() and Next() both answer false, so the usual loop runs zero times
    // without needing a separate check for emptiness.
    EXPECT_EQ(state.Eval("empty.Pages:First()"), "false");
    EXPECT_EQ(state.Eval("empty.Pages:Next()"), "false");
    EXPECT_EQ(state.Eval("empty:GetOrderedPages():GetCount()"), "0");
    // Levels count down from the top: a group directly inside the top-level group is at 1.
    EXPECT_EQ(state.Eval("empty.Level"), "1");
}

// Bytes through a URL parameter.
class Token : public Trelin::IBinarySerializable {
public:
    // Replaces whatever the vector held and returns the number of bytes written, here 3 for the
    // token {1, 2, 250}.
    int Serialize(std::vector<std::uint8_t> &bytes) override
    {
        bytes = data;
        return int(bytes.size());
    }
    // Assigns and does not append, so a token that is read twice holds just the last bytes.
    bool Deserialize(const std::vector<std::uint8_t> &bytes) override
    {
        data = bytes;
        return true;
    }
    std::vector<std::uint8_t> data;
};

TEST_F(NavigationBindingTest, ObjectsTravelInURLParameters)
{
    Token sent;
    sent.data = {1, 2, 250};
    Token received;
    auto *type = lodrin::swig::Type<Trelin::IBinarySerializable>::descriptor;
    ASSERT_NE(type, nullptr);
    // The descriptor describes the interface, so the pointer given with it has to be the
    // interface's too, hence the cast from Token. Both tokens are locals that the script merely
    // borrows.
    state.Set("sent", static_cast<Trelin::IBinarySerializable *>(&sent), type);
    state.Set("received", static_cast<Trelin::IBinarySerializable *>(&received), type);
    EXPECT_EQ(state.Run("url = URL('Trelin://next.page')\nNavigation_SerializeToURLParameter(url, 'message', sent)"), "");
    // The URL carries a key, store_0, in place of the bytes 1, 2, 250. Reading the parameter back
    // goes through that key, so the text of the URL alone does not contain the object.
    EXPECT_EQ(state.Eval("url:ToString(0)"), "Trelin://next.page?message=store_0");
    EXPECT_EQ(state.Eval("Navigation_DeserializeFromURLParameter(url, 'message', received)"), "true");
    EXPECT_EQ(received.data, sent.data);
    // A parameter the URL does not have is an ordinary "false" and raises no error.
    EXPECT_EQ(state.Eval("Navigation_DeserializeFromURLParameter(url, 'other', received)"), "false");
    // Arguments count from the URL as 1, so the object is argument 3. A wrapped value of another
    // type is refused, and so is nil, before anything is serialized.
    EXPECT_EQ(state.Run("Navigation_SerializeToURLParameter(url, 'x', navigation)"), "Invalid argument 3");
    EXPECT_EQ(state.Run("Navigation_SerializeToURLParameter(url, 'x', nil)"), "Invalid argument 3");
}

TEST_F(NavigationBindingTest, ScriptsCompleteTheRequestsTheyAnimate)
{
    // A first page has to be settled in, or the request under test would have no previous request
    // to hold on to.
    ASSERT_TRUE(shell.Navigation().Navigate(Url(u"Trelin://home.page")));
    shell.Settle();
    // The next request's in phase waits for its script.
    EXPECT_EQ(state.Run("navigation:Navigate(URL('Trelin://next.page'))\n"
                        "request = navigation.CurrentRequest\n"
                        "directions = {}\n"
                        "request.NavigateInFrom:connect(function(d) directions[#directions + 1] = d end)\n"),
              "");
    Trelin::Request *request = shell.Navigation().GetCurrentRequest();
    // Four frames are enough for the signal to fire, and the count of 1 shows that it is not
    // repeated on later frames while the script is still animating.
    for (int i = 0; i < 4; ++i)
        shell.Frame();
    EXPECT_EQ(state.Eval("#directions"), "1");
    // A connected script takes over the ending: until it calls NavigateComplete(), the request
    // keeps its previous request however many frames pass.
    EXPECT_TRUE(request->GetHasPreviousRequest()) << "not completed yet";
    EXPECT_EQ(state.Run("request:NavigateComplete()"), "");
    // The previous request is looked at one frame after NavigateComplete(), which gives the shell
    // a frame in which to let it go.
    shell.Frame();
    EXPECT_FALSE(request->GetHasPreviousRequest());
    EXPECT_EQ(state.Eval("request.HasPreviousRequest"), "false");
    EXPECT_EQ(state.Eval("request.Page.Title"), "Next");
}

TEST_F(NavigationBindingTest, ARequestKeptAfterItEndedRaisesAnError)
{
    ASSERT_TRUE(shell.Navigation().Navigate(Url(u"Trelin://home.page")));
    shell.Settle();
    // Both ways a script gets a request: the page's global and navigation's attribute.
    shell.Navigation().GetCurrentRequest()->Publish(state.L);
    // The two values were pushed by different routes, so they are compared with swig_equals, which
    // asks whether both refer to the same request.
    EXPECT_EQ(state.Run("kept = navigation.CurrentRequest\nassert(swig_equals(kept, _request))"), "");
    EXPECT_EQ(state.Eval("kept.Page.Title"), "Home");
    // Two more navigations: the first request is replaced, then dropped.
    ASSERT_TRUE(shell.Navigation().Navigate(Url(u"Trelin://next.page")));
    // At this point the home request is the previous one of next.page. The navigation to last.page
    // below pushes it out of that place too.
    shell.Settle();
    ASSERT_TRUE(shell.Navigation().Navigate(Url(u"Trelin://last.page")));
    shell.Settle();
    EXPECT_EQ(shell.Navigation().GetCurrentRequest()->GetPreviousRequest(), nullptr);
    const std::string ended = "Trelin::Request: the navigation request has ended";
    // The four calls reach the ended request through a method, an attribute, a signal and a
    // getter, split between both globals. Each must stop at the same error and not touch the
    // request.
    EXPECT_EQ(state.Run("kept:NavigateComplete()"), ended);
    EXPECT_EQ(state.Run("local u = kept.URL"), ended);
    EXPECT_EQ(state.Run("_request.NavigateOutTo:connect(print)"), ended);
    EXPECT_EQ(state.Run("local p = _request:GetPage()"), ended);
    // The request that lives answers as before.
    EXPECT_EQ(state.Eval("navigation.CurrentRequest.Page.Title"), "Last");
    // Collecting the kept values after the end is harmless.
    EXPECT_EQ(state.Run("kept = nil\n_request = nil"), "");
    state.Collect();
}

} // namespace
