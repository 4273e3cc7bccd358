// Scripts showing dialogs: stacked requests answered and cancelled, a simple
// dialog's items listed through a generator, and requests kept after they ended.
#include "shell/DialogManager.h"
#include "shell/DialogRequest.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/ShellScene.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bstrlib::BString;
using testsupport::ShellContent;

// Follows dialog requests from Lua through their whole life: GetDialog creates one, Show puts it
// on the stack, Exit answers it, and later it ends. SetUp configures one plain dialog and one
// simple dialog with a tree of items, starts the shell, and publishes the dialog manager and the
// movie as globals. When a script listens to OnDialogOut, an answered dialog stays on the stack
// until DialogOutComplete is called for it; otherwise it ends by itself. The last test feeds the
// item tree to a library generator.
class DialogBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The configuration written next names this movie and both of its components, so all of it
        // has to be in place before Start.
        shell.content.Write(u"dialogs.tvx", ShellContent::LibraryMovie({{u"Ask", u""}, {u"Pick", u""}}));
        // The item tree has the root 'choices' with the children a and b, and b has one child of
        // its own, b1. The counts and titles in the generator test come from this shape.
        shell.content.Write(
            u"trelin.xml",
            u"<Trelin TavraPath=\"root.tvx\"><Navigation><PageGroup/></Navigation>"
            u"<DialogManager><DialogGroup>"
            u"  <Dialog Name=\"ask.dialog\" PackageName=\"a\"><ComponentReference Name=\"dialogItem\""
            u"      TavraPath=\"dialogs.tvx\" Component=\"Ask\" SmartComponent=\"true\"/></Dialog>"
            u"  <SimpleDialog Name=\"pick.dialog\" PackageName=\"p\">"
            u"    <ComponentReference Name=\"dialogItem\" TavraPath=\"dialogs.tvx\" Component=\"Pick\" SmartComponent=\"true\"/>"
            u"    <DialogItem Name=\"choices\" Title=\"root\"><DialogItem Name=\"a\" Title=\"Alpha\"/><DialogItem Name=\"b\" Title=\"Beta\">"
            u"      <DialogItem Name=\"b1\" Title=\"Beta one\"/></DialogItem></DialogItem>"
            u"  </SimpleDialog>"
            u"</DialogGroup></DialogManager></Trelin>");
        shell.Start();
        // Borrowed pointers to objects that the shell owns; they exist only once it has started.
        state.Set("dialogs", &shell.Dialogs(), Trelin::DialogManager::s_pvSwigType);
        state.Set("movie", shell.movie.get(), tavra::Movie::s_pvSwigType);
    }

    // Declared before the script state, so it is destroyed after it and outlives the globals that
    // point into it.
    testsupport::ShellScene shell;
    testsupport::CoreScriptState state;
};

TEST_F(DialogBindingTest, ExitStoresTheFirstAnswerOnly)
{
    // The user value is set before the first Exit. The second Exit changes neither the stored
    // answer nor the number of OnDialogOut events.
    EXPECT_EQ(state.Run("r = dialogs:GetDialog(URL('ask.dialog'))\n"
                        "outs = 0\n"
                        "dialogs.OnDialogOut:connect(function(request) outs = outs + 1; last = request end)\n"
                        "r:Show()\n"
                        "r.Result.UserValue = 'chosen'\n"
                        "r:Exit(DialogExitType_Other)\n"
                        "r:Exit(DialogExitType_Cancel)"),
              "");
    EXPECT_EQ(state.Eval("outs"), "1");
    // The request passed to the handler is the same native object that the script already holds.
    EXPECT_EQ(state.Eval("swig_equals(last, r)"), "true");
    // The type is 2, from the first Exit with Other, and not 1 from the later Cancel. The result
    // is still readable because DialogOutComplete has not been called, so the request has not
    // ended.
    EXPECT_EQ(state.Eval("r.Result.ExitType .. ' ' .. r.Result.UserValue"), "2 chosen");
}

TEST_F(DialogBindingTest, CancellingExitsTheStackNewestFirst)
{
    // The manager hears of each exit as it is asked for; the handler makes the
    // exits wait for the script's completion.
    EXPECT_EQ(state.Run("order = {}\n"
                        "dialogs.OnDialogOut:connect(function(q)\n"
                        "  order[#order + 1] = q.URL:ToString(0):sub(-1) .. ':' .. q.Result.ExitType\n"
                        "end)\n"
                        "a = dialogs:GetDialog(URL('ask.dialog?n=1')) a:Show()\n"
                        "b = dialogs:GetDialog(URL('ask.dialog?n=2')) b:Show()\n"
                        "c = dialogs:GetDialog(URL('ask.dialog?n=3')) c:Show()\n"
                        "b:Exit(DialogExitType_OK)\n"
                        "dialogs:CancelCurrentRequests()\n"),
              "");
    // Each entry is the last character of the URL, here the value of n, and the exit type. Request
    // 2 was answered first with OK, giving 2:0. Cancelling then skips it and takes 3 before 1,
    // both with type 1.
    EXPECT_EQ(state.Eval("table.concat(order, ' ')"), "2:0 3:1 1:1");
    EXPECT_EQ(state.Eval("dialogs:CurrentlyShowingDialog()"), "true") << "the exits wait for the script";
    // Each of the three dialogs needs its own completion, including the one that was answered
    // before the cancel.
    EXPECT_EQ(state.Run("for _, r in ipairs({c, b, a}) do dialogs:DialogOutComplete(r) end"), "");
    EXPECT_EQ(state.Eval("dialogs:CurrentlyShowingDialog()"), "false");
    // With nothing left on the stack, cancelling does nothing and raises no error.
    EXPECT_EQ(state.Run("dialogs:CancelCurrentRequests()"), "");
}

TEST_F(DialogBindingTest, ADialogRequestKeptAfterItEndedRaisesAnError)
{
    // Keeps the request in two variables, one from GetDialog and one from the event, to check both
    // after the end.
    EXPECT_EQ(state.Run("r = dialogs:GetDialog(URL('ask.dialog'))\n"
                        "r.OnExit:connect(function(q) fromEvent = q end)\n"
                        "r:Show()\n"
                        "r:Exit(DialogExitType_OK)"),
              "");
    // No OnDialogOut handler is connected, so the request ends here without a completion from the
    // script.
    shell.Settle();
    EXPECT_EQ(shell.Dialogs().GetTop(), nullptr);
    // One text serves all the cases below, whether a kept request is the object being called or an
    // argument to the dialog manager.
    const std::string ended = "Trelin::DialogRequest: the dialog request has ended";
    EXPECT_EQ(state.Run("r:Show()"), ended);
    EXPECT_EQ(state.Run("r:Exit(DialogExitType_Cancel)"), ended);
    EXPECT_EQ(state.Run("local x = r.Result"), ended);
    EXPECT_EQ(state.Run("fromEvent:GetDialog()"), ended);
    EXPECT_EQ(state.Run("dialogs:DialogOutComplete(r)"), ended);
    EXPECT_EQ(state.Run("dialogs:DialogInComplete(fromEvent)"), ended);
    // A new request answers as before.
    EXPECT_EQ(state.Eval("dialogs:GetDialog(URL('ask.dialog')):GetType()"), "0");
}

TEST_F(DialogBindingTest, ASimpleDialogsItemsFeedAGenerator)
{
    // GetDialogTree returns the root item, which is not listed itself; the generator is given the
    // collection of its children.
    EXPECT_EQ(state.Run("r = dialogs:GetDialog(URL('pick.dialog'))\n"
                        "root = dialogs:GetDialogTree(r:GetDialog())\n"
                        "generator = LibraryGeneratorDialogItem(root:GetChildren(), movie, 'dialogs', 2)\n"),
              "");
    EXPECT_EQ(state.Eval("root.Title .. ' ' .. tostring(root.HasChildren)"), "root true");
    EXPECT_EQ(state.Eval("root.Name .. ' ' .. root:GetName()"), "choices choices") << "the name the document gives";
    EXPECT_EQ(state.Eval("swig_type(root:GetChildren())"), "Trelin::DialogItemCollection *");
    // Only direct children count: a and b, but not b1 below b.
    EXPECT_EQ(state.Eval("generator:GetCount()"), "2");
    // Positions start at 0, so item 1 is the second child, b.
    EXPECT_EQ(state.Eval("generator.Collection:GetItem(1).Title"), "Beta");
    EXPECT_EQ(state.Eval("generator:GetData(0).Name"), "a");
    EXPECT_EQ(state.Eval("generator.Collection:GetItem(1):GetChildren() ~= nil"), "true");
    // The children of a child replace the collection.
    EXPECT_EQ(state.Run("generator.Collection = generator.Collection:GetItem(1):GetChildren()"), "");
    // After the switch the generator lists the children of b, so the count drops from 2 to 1 and
    // position 0 is b1.
    EXPECT_EQ(state.Eval("generator:GetCount() .. ' ' .. generator:GetData(0).Title"), "1 Beta one");
    EXPECT_EQ(state.Eval("generator:GetData(0).HasChildren"), "false");

    // Only a simple dialog has an item tree; passing a plain one raises an error instead of giving
    // an empty tree.
    EXPECT_EQ(state.Run("local a = dialogs:GetDialog(URL('ask.dialog'))\ndialogs:GetDialogTree(a:GetDialog())"),
              "Dialog passed is not a SimpleDialog.");
    // A constructor has no object in front of its arguments, so the numbers in these messages
    // match the written positions. The second case passes a dialog item where the movie belongs.
    EXPECT_EQ(state.Run("LibraryGeneratorDialogItem('items', movie, 'dialogs', 2)"), "Invalid argument 1");
    EXPECT_EQ(state.Run("LibraryGeneratorDialogItem(root:GetChildren(), root, 'dialogs', 2)"), "Invalid argument 2");
}

} // namespace
