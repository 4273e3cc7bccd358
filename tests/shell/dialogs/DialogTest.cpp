// Dialogs over a running movie: stacked requests under the modal dock, shown,
// answered, exited and cancelled, with the scripts' in and out steps.
#include "shell/Dialog.h"
#include "shell/DialogManager.h"
#include "shell/DialogRequest.h"
#include "shell/Navigation.h"
#include "tavra/include/Component.h"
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
using Trelin::DialogRequest;
using testsupport::ShellContent;

lodrin::URL Url(const char16_t *text) { return lodrin::URL(BString(text)); }

// Notes what the manager and its requests tell.
struct Journal {
    // One list takes the lines of all signals, so a comparison checks their order across signals
    // as well as their text.
    std::vector<std::string> lines;
    void TopIn() { lines.push_back("top in"); }
    void TopOut() { lines.push_back("top out"); }
    // The URL is read when the signal fires, so the line shows whichever default parameters have
    // joined it by then.
    void In(DialogRequest *r) { lines.push_back("in " + Narrow(r->GetURL().ToString())); }
    void Out(DialogRequest *r) { lines.push_back("out " + Narrow(r->GetURL().ToString())); }
    void Exit(DialogRequest *r)
    {
        // The exit type is written as its number: OK reads 0, Cancel 1 and Other 2, as in "exit
        // confirm.dialog?answer=yes 2".
        lines.push_back("exit " + Narrow(r->GetURL().ToString()) + " " + std::to_string(r->GetResult().GetExitType()));
    }
};

// SetUp writes the content, Start runs the movie, and Listen connects the journal. A test then
// asks the manager for requests, shows and exits them, and steps frames, comparing the journal,
// the dock's children and the host's state along the way.
class DialogTest : public ::testing::Test {
protected:
    // This writes files and starts nothing, so a test can still choose its root movie in Start.
    // ErrorsSayWhat uses that to run without the modal dock.
    void SetUp() override
    {
        shell.content.Write(u"dialogs.tvx", ShellContent::LibraryMovie({{u"Confirm", u""}, {u"Pick", u""}}));
        shell.content.Write(u"pages.tvx", ShellContent::LibraryMovie({{u"Home", u""}}));
        // The path of confirm.dialog carries answer=yes, the default parameter that joins the
        // request's URL when it shows. empty.dialog has no component to show. pick.dialog sits in
        // the group "common" and is reached as common/pick.dialog.
        shell.content.Write(
            u"trelin.xml",
            u"<Trelin TavraPath=\"root.tvx\"><Navigation><PageGroup>"
            u"<Page Name=\"home.page\" Order=\"1\" PackageName=\"h\">"
            u"  <ComponentReference Name=\"page\" TavraPath=\"pages.tvx\" Component=\"Home\" SmartComponent=\"true\"/></Page>"
            u"<Page Name=\"other.page\" Order=\"2\" PackageName=\"o\">"
            u"  <ComponentReference Name=\"page\" TavraPath=\"pages.tvx\" Component=\"Home\" SmartComponent=\"true\"/></Page>"
            u"</PageGroup></Navigation>"
            u"<DialogManager><DialogGroup>"
            u"  <Dialog Name=\"confirm.dialog\" PackageName=\"c\"><ComponentReference Name=\"dialogItem\""
            u"      TavraPath=\"dialogs.tvx?answer=yes\" Component=\"Confirm\" SmartComponent=\"true\"/></Dialog>"
            u"  <Dialog Name=\"empty.dialog\" PackageName=\"e\"/>"
            u"  <DialogGroup Name=\"common\"><SimpleDialog Name=\"pick.dialog\" PackageName=\"p\">"
            u"    <ComponentReference Name=\"dialogItem\" TavraPath=\"dialogs.tvx\" Component=\"Pick\" SmartComponent=\"true\"/>"
            u"    <DialogItem Title=\"root\"><DialogItem Name=\"a\" Title=\"A\"/></DialogItem>"
            u"  </SimpleDialog></DialogGroup>"
            u"</DialogGroup></DialogManager></Trelin>");
    }

    // Start must come before Listen and DockChildren, which go through the pointers set here.
    void Start(const std::u16string &movie = ShellContent::RootMovie())
    {
        shell.Start(movie);
        dialogs = &shell.Dialogs();
        dock = shell.Dock(u"ModalDock");
    }

    // The flags decide more than what is noted. With a listener on OnDialogIn or OnDialogOut the
    // manager waits for DialogInComplete or DialogOutComplete; with none it finishes that step by
    // itself. The top signals are connected in either case.
    void Listen(bool in, bool out)
    {
        dialogs->OnTopDialogIn.Connect(&journal, &Journal::TopIn);
        dialogs->OnTopDialogOut.Connect(&journal, &Journal::TopOut);
        if (in)
            dialogs->OnDialogIn.Connect(&journal, &Journal::In);
        if (out)
            dialogs->OnDialogOut.Connect(&journal, &Journal::Out);
    }

    // The children come in the dock's own order, which puts a newer dialog after an older one and
    // each shield before its dialog. They are raw pointers, good for comparing identity.
    std::vector<void *> DockChildren()
    {
        std::vector<void *> children;
        for (const lodrin::SwigScriptObject &node : dock->GetLuaNodes())
            children.push_back(node.object);
        return children;
    }

    testsupport::ShellScene shell;
    Trelin::DialogManager *dialogs = nullptr;
    tavra::Group *dock = nullptr;
    Journal journal;
};

TEST_F(DialogTest, AShownDialogComesInAndLeavesOnExit)
{
    Start();
    Listen(false, false);
    // Asking for the dialog already puts the request on the stack, but nothing is docked until
    // Show.
    DialogRequest *request = dialogs->GetDialog(Url(u"confirm.dialog"));
    request->OnExit.Connect(&journal, &Journal::Exit);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(dialogs->CurrentlyShowingDialog()) << "on the stack before it shows";
    EXPECT_EQ(request->GetType(), Trelin::DialogType::Custom);
    EXPECT_TRUE(DockChildren().empty());

    request->Show();
    ASSERT_NE(request->GetRootComponent(), nullptr);
    ASSERT_EQ(DockChildren().size(), 2u) << "the dialog and the shield beneath it";
    EXPECT_EQ(DockChildren().back(), request->GetRootComponent());
    // Show blocks input and takes one softkey level. Input returns when the dialog is in, the
    // softkey level when it has exited.
    EXPECT_FALSE(shell.host.inputAllowed);
    EXPECT_EQ(shell.host.softkeyDepth, 1);
    EXPECT_EQ(Narrow(request->GetURL().ToString()), "confirm.dialog?answer=yes");
    // The dialog's clip has a Lua state of its own, in which the request is published as the
    // global _dialog.
    lua_State *L = request->GetRootComponent()->GetComponentClip()->GetLUAState();
    EXPECT_EQ(testsupport::RunChunk(L, "assert(swig_type(_dialog) == 'Trelin::DialogRequest *')"), "");

    shell.Frame();
    EXPECT_EQ(journal.lines, std::vector<std::string>{"top in"});
    EXPECT_TRUE(shell.host.inputAllowed) << "with nobody animating, it is in at its first frame";
    ASSERT_GE(shell.log.lines.size(), 4u);
    // Logged before the dialog's default parameters join the URL.
    const std::string shown = "] Showing dialog: confirm.dialog";
    EXPECT_EQ(shell.log.lines[0].substr(shell.log.lines[0].size() - shown.size()), shown);
    EXPECT_NE(shell.log.lines[1].find("] Finished showing dialog: confirm.dialog?answer=yes"), std::string::npos);
    EXPECT_EQ(shell.log.lines[2], "0 Animating a dialog in");
    EXPECT_EQ(shell.log.lines[3], "0 Finished animating dialog in");

    // The dialog's own script answers it.
    EXPECT_EQ(testsupport::RunChunk(L, "_dialog.Result.UserValue = 'chosen'; _dialog:Exit(DialogExitType_Other)"), "");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"top in", "top out", "exit confirm.dialog?answer=yes 2"}));
    EXPECT_FALSE(dialogs->CurrentlyShowingDialog());
    EXPECT_EQ(shell.host.softkeyDepth, 0);
    EXPECT_EQ(Narrow(request->GetResult().GetUserValue()), "chosen");
    EXPECT_EQ(DockChildren().size(), 2u) << "removed at the following frame";
    shell.Frame();
    EXPECT_TRUE(DockChildren().empty());
    EXPECT_TRUE(shell.host.inputAllowed);
}

TEST_F(DialogTest, StackedDialogsHandTheTopBack)
{
    Start();
    Listen(false, false);
    DialogRequest *first = dialogs->GetDialog(Url(u"confirm.dialog"));
    first->Show();
    shell.Frame();
    // The second request goes on top of a stack that is not empty, so neither its coming nor its
    // going fires the top signals. These mark the first dialog in and the last one out.
    DialogRequest *second = dialogs->GetDialog(Url(u"common/pick.dialog"));
    EXPECT_EQ(second->GetType(), Trelin::DialogType::Simple);
    EXPECT_EQ(dialogs->GetTop(), second);
    second->Show();
    shell.Frame();
    EXPECT_EQ(journal.lines, std::vector<std::string>{"top in"}) << "only the first of an empty stack";

    second->Exit(static_cast<int>(Trelin::DialogExitType::OK));
    EXPECT_EQ(dialogs->GetTop(), first);
    EXPECT_EQ(journal.lines, std::vector<std::string>{"top in"});
    shell.Frame();
    // With the second gone, this exit empties the stack, which is what fires "top out".
    first->Exit(static_cast<int>(Trelin::DialogExitType::OK));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"top in", "top out"}));
    shell.Frame();
    EXPECT_TRUE(DockChildren().empty());
}

// Dialogs are modal: the engine offers a press to what was drawn last first, and
// under each dialog lies a shield that takes whatever the dialog leaves.
TEST_F(DialogTest, NothingBeneathADialogGetsAPressUntilItHasGone)
{
    Start();
    // A node of the page that hears every press (it needs no hit for that).
    std::vector<std::string> heard;
    // Each Ear writes its own name into the shared list, so the list shows which nodes heard a
    // press and in what order.
    struct Ear {
        std::vector<std::string> *heard;
        const char *name;
        void Down(lodrin::SwigScriptObject) { heard->push_back(name); }
    };
    auto *pageNode = new tavra::Group();
    ASSERT_TRUE(shell.Dock(u"GizmoDock")->Attach(pageNode));
    Ear page{&heard, "page"};
    pageNode->onMouseDown.Connect(&page, &Ear::Down);
    shell.Frame();
    // A press is a down and an up at the same point, so no button stays held between presses. The
    // answer is that of the down event; heard is cleared first and covers this press alone.
    auto press = [&] {
        heard.clear();
        const bool taken = shell.movie->ProcessMouseEvent(tavra::MouseEvent::Down, 10, 10);
        shell.movie->ProcessMouseEvent(tavra::MouseEvent::Up, 10, 10);
        return taken;
    };
    // The page's node hears the press without taking it, so the movie reports it as not taken.
    // Further down, a press reported as taken with nothing heard was stopped by a shield.
    EXPECT_FALSE(press());
    EXPECT_EQ(heard, std::vector<std::string>{"page"});

    DialogRequest *first = dialogs->GetDialog(Url(u"confirm.dialog"));
    first->Show();
    shell.Frame();
    EXPECT_TRUE(press()) << "taken above the page";
    EXPECT_TRUE(heard.empty());

    // A second dialog keeps the first from presses too; the first's own nodes are
    // offered the press before its shield.
    auto *firstNode = new tavra::Group();
    // The node hangs beneath the first dialog's root, so it lies above that dialog's shield but
    // beneath the shield of a second dialog.
    ASSERT_TRUE(first->GetRootComponent()->Attach(firstNode));
    Ear older{&heard, "first dialog"};
    firstNode->onMouseDown.Connect(&older, &Ear::Down);
    shell.Frame();
    EXPECT_TRUE(press());
    EXPECT_EQ(heard, std::vector<std::string>{"first dialog"});
    DialogRequest *second = dialogs->GetDialog(Url(u"common/pick.dialog"));
    second->Show();
    shell.Frame();
    const std::vector<void *> docked = DockChildren();
    // The order is shield, first dialog, shield, second dialog, which puts the dialogs at indexes
    // 1 and 3. The second shield therefore lies above the first dialog and all its nodes.
    ASSERT_EQ(docked.size(), 4u);
    EXPECT_EQ(docked[1], first->GetRootComponent());
    EXPECT_EQ(docked[3], second->GetRootComponent());
    EXPECT_TRUE(press());
    EXPECT_TRUE(heard.empty());

    second->Exit(static_cast<int>(Trelin::DialogExitType::OK));
    shell.Frame();
    shell.Frame();
    EXPECT_TRUE(press());
    EXPECT_EQ(heard, std::vector<std::string>{"first dialog"}) << "the first is on top again";
    first->Exit(static_cast<int>(Trelin::DialogExitType::OK));
    shell.Frame();
    shell.Frame();
    EXPECT_TRUE(DockChildren().empty());
    EXPECT_FALSE(press());
    EXPECT_EQ(heard, std::vector<std::string>{"page"});
    // page lives on this test's stack while its node stays in the movie, so the connection has to
    // go before the function returns.
    pageNode->onMouseDown.Disconnect(&page, &Ear::Down);
}

TEST_F(DialogTest, TheFirstExitStands)
{
    Start();
    // The out listener keeps the request waiting for DialogOutComplete, which this test never
    // calls. The second Exit thus meets a request that has exited but is still on its way out.
    Listen(false, true);
    DialogRequest *request = dialogs->GetDialog(Url(u"confirm.dialog"));
    request->Show();
    shell.Frame();
    request->Exit(static_cast<int>(Trelin::DialogExitType::OK));
    request->Exit(static_cast<int>(Trelin::DialogExitType::Cancel));
    // The result keeps the 0 of OK; the later Cancel would have made it 1.
    EXPECT_EQ(request->GetResult().GetExitType(), 0);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"top in", "out confirm.dialog?answer=yes"}))
        << "the manager hears one exit";
}

TEST_F(DialogTest, ASecondOutCompleteChangesNothing)
{
    Start();
    Listen(false, true);
    // This request is never shown. It is there to keep the stack from being empty, so that request
    // is not the bottom one.
    DialogRequest *older = dialogs->GetDialog(Url(u"common/pick.dialog"));
    DialogRequest *request = dialogs->GetDialog(Url(u"confirm.dialog"));
    request->OnExit.Connect(&journal, &Journal::Exit);
    request->Show();
    shell.Frame();
    request->Exit(static_cast<int>(Trelin::DialogExitType::OK));
    // The script reports its out animation over, twice.
    dialogs->DialogOutComplete(request);
    dialogs->DialogOutComplete(request);
    // An older request stands below it: no top-in, and no top-out when it leaves.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"out confirm.dialog?answer=yes", "exit confirm.dialog?answer=yes 0"}));
    EXPECT_EQ(shell.host.softkeyRestores, 1);
    EXPECT_EQ(dialogs->GetTop(), older);
    shell.Frame();
    EXPECT_TRUE(DockChildren().empty());
    // Reported once more after the request is gone: still nothing.
    dialogs->DialogOutComplete(request);
    // A null request is logged and ignored. The older request stays on top and the restore count
    // stays at 1.
    dialogs->DialogOutComplete(nullptr);
    EXPECT_TRUE(shell.log.Has("0 Why is pDialog NULL here?"));
    EXPECT_EQ(shell.log.Count("0 Cleaning up a dialog"), 1);
    EXPECT_EQ(shell.host.softkeyRestores, 1);
    EXPECT_EQ(dialogs->GetTop(), older);
}

TEST_F(DialogTest, CancellingExitsWhatIsLeftNewestFirst)
{
    Start();
    // Cancelling with an empty stack must do nothing and leave the manager usable for the requests
    // that follow.
    dialogs->CancelCurrentRequests();
    Listen(false, true);
    // The three requests name the same dialog and differ only in n, which tells their journal
    // lines apart. None is shown, so answer=yes does not appear in their URLs.
    DialogRequest *a = dialogs->GetDialog(Url(u"confirm.dialog?n=a"));
    DialogRequest *b = dialogs->GetDialog(Url(u"confirm.dialog?n=b"));
    DialogRequest *c = dialogs->GetDialog(Url(u"confirm.dialog?n=c"));
    for (DialogRequest *r : {a, b, c})
        r->OnExit.Connect(&journal, &Journal::Exit);
    // b has exited but waits for its out to complete, so it is still on the stack when the others
    // are cancelled. It must keep its 0 and get no second "out" line.
    b->Exit(static_cast<int>(Trelin::DialogExitType::OK));
    // Clearing drops b's own "out" line, so that what follows comes from the cancelling alone.
    journal.lines.clear();
    dialogs->CancelCurrentRequests();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"out confirm.dialog?n=c", "out confirm.dialog?n=a"}));
    EXPECT_EQ(c->GetResult().GetExitType(), 1);
    EXPECT_EQ(a->GetResult().GetExitType(), 1);
    EXPECT_EQ(b->GetResult().GetExitType(), 0);
    for (DialogRequest *r : {c, b, a})
        dialogs->DialogOutComplete(r);
    EXPECT_FALSE(dialogs->CurrentlyShowingDialog());
    // None was shown: each cleans up without a component.
    shell.Frame();
    EXPECT_TRUE(DockChildren().empty());
    EXPECT_EQ(shell.log.Count("0 Cleaning up a dialog that was never shown"), 3);
}

TEST_F(DialogTest, NavigationCancelsDialogsAndHoldsNewOnesBack)
{
    Start();
    Listen(false, false);
    ASSERT_TRUE(shell.Navigation().Navigate(Url(u"Trelin://home.page")));
    shell.Settle();
    DialogRequest *showing = dialogs->GetDialog(Url(u"confirm.dialog"));
    showing->Show();
    shell.Frame();
    showing->OnExit.Connect(&journal, &Journal::Exit);

    // The dialog is cancelled inside Navigate, before any frame: its exit line, ending in the 1 of
    // Cancel, is there when the call returns.
    ASSERT_TRUE(shell.Navigation().Navigate(Url(u"Trelin://other.page")));
    EXPECT_EQ(journal.lines.back(), "exit confirm.dialog?answer=yes 1");
    // While the navigation runs, a dialog asked to show leaves at once, cancelled.
    DialogRequest *early = dialogs->GetDialog(Url(u"confirm.dialog?n=early"));
    early->OnExit.Connect(&journal, &Journal::Exit);
    early->Show();
    EXPECT_EQ(journal.lines.back(), "exit confirm.dialog?n=early 1");
    EXPECT_TRUE(shell.log.Has("0 Got a request to show a dialog while dialogs are disabled"));
    EXPECT_EQ(early->GetRootComponent(), nullptr);
    // Settling lets the navigation finish, which enables dialogs again and lets the cancelled
    // dialog's nodes go.
    shell.Settle();
    EXPECT_TRUE(dialogs->GetDialogsEnabled());
    EXPECT_TRUE(DockChildren().empty());
}

TEST_F(DialogTest, ScriptsAnimateDialogsInAndOut)
{
    Start();
    // With both listeners connected, neither step finishes by itself, so the test reports the end
    // of each as a script would.
    Listen(true, true);
    DialogRequest *request = dialogs->GetDialog(Url(u"confirm.dialog"));
    request->Show();
    shell.Frame();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"top in", "in confirm.dialog?answer=yes"}));
    EXPECT_FALSE(shell.host.inputAllowed) << "in only when the script says so";
    dialogs->DialogInComplete(request);
    EXPECT_TRUE(shell.host.inputAllowed);
    // Exit blocks input again for the out animation. The request stays on the stack and its nodes
    // in the dock, even across a frame, until DialogOutComplete.
    request->Exit(static_cast<int>(Trelin::DialogExitType::Cancel));
    EXPECT_FALSE(shell.host.inputAllowed);
    EXPECT_TRUE(dialogs->CurrentlyShowingDialog()) << "out only when the script says so";
    shell.Frame();
    EXPECT_EQ(DockChildren().size(), 2u);
    dialogs->DialogOutComplete(request);
    EXPECT_FALSE(dialogs->CurrentlyShowingDialog());
    shell.Frame();
    EXPECT_TRUE(DockChildren().empty());
    EXPECT_TRUE(shell.host.inputAllowed);
}

TEST_F(DialogTest, ErrorsSayWhat)
{
    Start(ShellContent::RootMovie(u"GizmoDock"));
    struct Case {
        const char16_t *url;
        const char *error;
    };
    // The first two fail in the lookup, one on the name and one on the group. The third exists in
    // the content and fails at the dock, which this root movie lacks.
    const Case cases[] = {
        {u"missing.dialog", "DialogManager::GetDialog Cannot find dialog"},
        {u"nowhere/pick.dialog", "DialogManager::GetDialog Cannot find dialog"},
        {u"confirm.dialog", "DialogManager::GetDialogDock could not find the tavra group ModalDock"},
    };
    for (const Case &c : cases) {
        try {
            dialogs->GetDialog(Url(c.url));
            // Reached only when GetDialog did not throw.
            ADD_FAILURE() << c.error;
        } catch (const std::runtime_error &error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        // A failed request must leave nothing on the stack, or the next case would start with a
        // dialog still there.
        EXPECT_FALSE(dialogs->CurrentlyShowingDialog());
    }
}

TEST_F(DialogTest, ADialogWithoutItsVisualCannotShow)
{
    Start();
    DialogRequest *request = dialogs->GetDialog(Url(u"empty.dialog"));
    EXPECT_THROW(request->Show(), std::runtime_error);
    EXPECT_TRUE(shell.host.inputAllowed) << "nothing half done";
    EXPECT_EQ(shell.host.softkeyDepth, 0);
    // The request went on the stack in GetDialog and stays there when Show throws, so it still has
    // to be exited. With no out listener it leaves at once.
    request->Exit(static_cast<int>(Trelin::DialogExitType::Cancel));
    EXPECT_FALSE(dialogs->CurrentlyShowingDialog());
}

} // namespace
