// The shell's core script module: opened beside the engine's module, its
// constants, the types it shares with the engine, and the classes page scripts
// use to navigate and to show dialogs.
#include "platform/script/Script.h"
#include "shell/Application.h"
#include "shell/DialogManager.h"
#include "shell/DialogRequest.h"
#include "shell/Navigation.h"
#include "shell/ScriptStates.h"
#include "swig/core/trelinluabindings.h"
#include "tavra/include/Group.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/ShellScene.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Bstrlib::BString;
using testsupport::RunChunk;
using testsupport::ShellContent;

using State = testsupport::CoreScriptState;

// Checks the shell's core script module in two settings. The plain tests use a script state alone,
// or one prepared for an application, and cover constants, constructor choice and how a state
// finds its application. The fixture further down starts a whole shell from a small configuration
// and hands its navigation and dialog manager to Lua as globals, so scripts and native checks work
// on the same objects. Throughout, Eval gives a value as text or the error behind an 'error: '
// prefix, while RunChunk gives an empty string on success.
TEST(CoreModuleTest, OpeningLeavesTheStackAndSetsTheConstants)
{
    lua_State *L = platform::script::NewState();
    // The engine's module is opened first because the core module shares types with it.
    luaopen_tavra(L);
    // A marker: the final height of 1 shows that the marker alone is on the stack, so opening the
    // modules left nothing extra behind.
    lua_pushinteger(L, 7);
    Trelin::OpenCoreScriptModule(L);
    EXPECT_EQ(lua_gettop(L), 1);
    platform::script::Close(L);

    State state;
    // Spot checks of single values; the script below then goes through all globals by prefix and
    // checks the total.
    EXPECT_EQ(state.Eval("ShellLocation_Clock"), "1");
    EXPECT_EQ(state.Eval("NavigatorMode_Wheel"), "4");
    EXPECT_EQ(state.Eval("DialogExitType_Cancel"), "1");
    EXPECT_EQ(state.Eval("NavigateDirection_Arbitrary"), "6");
    EXPECT_EQ(state.Eval("FileDownloadStatus_NotModified"), "2");
    // No ShellLocation stands for 0, and the sixteen enumerations hold 82 constants.
    EXPECT_EQ(RunChunk(state.L, "names = {}\n"
                                "for _, prefix in ipairs({'Operator_', 'BooleanOperator_', 'SortDirection_',\n"
                                "  'DatabaseOperationResult_', 'TimeFormatOptions_', 'DateFormatOptions_', 'ShellLocation_',\n"
                                "  'NavigateDirection_', 'DialogType_', 'DialogExitType_', 'WheelDirection_', 'NavigatorMode_',\n"
                                "  'InputPanel_', 'ScreenOrientation_', 'FileDownloadStatus_', 'Lifetime_'}) do\n"
                                "  for k, v in pairs(_G) do\n"
                                "    if type(k) == 'string' and k:sub(1, #prefix) == prefix and type(v) == 'number' then\n"
                                "      names[k] = v\n"
                                "      assert(not (prefix == 'ShellLocation_' and v == 0), k)\n"
                                "    end\n"
                                "  end\n"
                                "end\n"
                                "count = 0 for _ in pairs(names) do count = count + 1 end\n"
                                "assert(count == 82, count)"),
              "");
}

TEST(CoreModuleTest, SoftkeysChooseTheirConstructorByCount)
{
    State state;
    // Zero, two and three arguments each match a constructor. A single one matches none, and the
    // error then names the function new_Softkey and not the class.
    EXPECT_EQ(state.Eval("swig_type(Softkey())"), "Trelin::Softkey *");
    EXPECT_EQ(state.Eval("Softkey('Back', function() end).text"), "Back");
    EXPECT_EQ(state.Eval("Softkey('Menu', print, 42).context"), "42");
    EXPECT_EQ(state.Eval("Softkey('only')"), "error: No matching function for overloaded 'new_Softkey'");
}

TEST(CoreModuleTest, ScriptsReachTheApplicationTheirStateWasPreparedFor)
{
    ShellContent device;
    {
        // The inner scope closes this state before any application exists.
        State none;
        EXPECT_EQ(none.Eval("Application_Instance()"), "nil") << "a state of no application makes none";
    }
    EXPECT_EQ(Trelin::Application::Instance(), nullptr);
    // The second round shows that a new application and a new state work after the first pair is
    // gone. The state is declared after the application, so it closes first in each round.
    for (int round = 0; round < 2; ++round) {
        Trelin::Application application;
        State state;
        Trelin::ScriptStates::SetApplicationGlobal(state.L, application);
        EXPECT_EQ(Trelin::ScriptStates::ApplicationOf(state.L), &application);
        EXPECT_EQ(state.Eval("swig_type(Application_Instance())"), "Trelin::Application *");
        EXPECT_EQ(state.Eval("swig_equals(Application_Instance(), _application)"), "true");
        EXPECT_EQ(state.Eval("_application.Navigation"), "nil") << "no configuration was read";
        // A coroutine of the state finds the same one.
        EXPECT_EQ(state.Eval("select(2, coroutine.resume(coroutine.create(function() "
                             "return swig_equals(Application_Instance(), _application) end)))"),
                  "true");
        // Made while the application is still alive, yet it finds none: the lookup goes by script
        // state, and this one was never prepared.
        State other;
        EXPECT_EQ(other.Eval("Application_Instance()"), "nil");
    }
    EXPECT_EQ(Trelin::Application::Instance(), nullptr) << "the applications ended with their owner";
}

// Gives scripts a started shell with two pages and one dialog, reached through the globals
// navigation and dialogs.
class CoreModuleShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Written before Start, because the configuration refers to this movie and to its
        // components Home and Ask.
        shell.content.Write(u"pages.tvx", ShellContent::LibraryMovie({{u"Home", u""}, {u"Ask", u""}}));
        // Both pages use the same component and differ in name, order and title, so the tests tell
        // them apart by URL or title.
        shell.content.Write(
            u"trelin.xml",
            u"<Trelin TavraPath=\"root.tvx\"><Navigation><PageGroup>"
            u"<Page Name=\"home.page\" Order=\"1\" PackageName=\"h\" Title=\"Home\">"
            u"  <ComponentReference Name=\"page\" TavraPath=\"pages.tvx\" Component=\"Home\" SmartComponent=\"true\"/></Page>"
            u"<Page Name=\"next.page\" Order=\"2\" PackageName=\"n\" Title=\"Next\">"
            u"  <ComponentReference Name=\"page\" TavraPath=\"pages.tvx\" Component=\"Home\" SmartComponent=\"true\"/></Page>"
            u"</PageGroup></Navigation><DialogManager><DialogGroup>"
            u"  <Dialog Name=\"ask.dialog\" PackageName=\"a\"><ComponentReference Name=\"dialogItem\""
            u"      TavraPath=\"pages.tvx\" Component=\"Ask\" SmartComponent=\"true\"/></Dialog>"
            u"</DialogGroup></DialogManager></Trelin>");
        shell.Start();
        // The script only borrows these two objects; the shell owns them, so they can be published
        // only after it has started.
        state.Set("navigation", &shell.Navigation(), Trelin::Navigation::s_pvSwigType);
        state.Set("dialogs", &shell.Dialogs(), Trelin::DialogManager::s_pvSwigType);
    }

    // Must stay above state: members are destroyed in reverse order, so the Lua state closes while
    // the objects behind its globals still exist.
    testsupport::ShellScene shell;
    State state;
};

TEST_F(CoreModuleShellTest, ScriptsNavigate)
{
    EXPECT_EQ(state.Eval("navigation:Navigate(URL('Trelin://home.page'))"), "true");
    // Asking for the page that is already current returns false and raises no error.
    EXPECT_EQ(state.Eval("navigation:Navigate(URL('Trelin://home.page'))"), "false");
    // With these flags the navigation succeeds but leaves the history empty, which is why
    // NavigateBack returns false further down.
    EXPECT_EQ(state.Eval("navigation:Navigate(URL('Trelin://next.page'), false, true)"), "true");
    EXPECT_TRUE(shell.Navigation().GetHistory().empty());
    // Navigate takes at most three arguments after the object, so the fourth leaves no matching
    // overload.
    EXPECT_EQ(state.Eval("navigation:Navigate(URL('a'), true, true, true)"),
              "error: No matching function for overloaded 'Navigation_Navigate'");
    // The request's URL is the engine's URL class, and the request's own.
    EXPECT_EQ(state.Eval("navigation.CurrentRequest.URL:ToString(0)"), "Trelin://next.page");
    EXPECT_EQ(state.Eval("swig_equals(navigation.CurrentRequest.URL, navigation.CurrentRequest.URL)"), "true");
    EXPECT_EQ(state.Eval("navigation.CurrentRequest.Page.Title"), "Next");
    // The previous request is tracked apart from the history, so this is true even though there is
    // nothing to go back to.
    EXPECT_EQ(state.Eval("navigation.CurrentRequest.HasPreviousRequest"), "true");
    EXPECT_EQ(state.Eval("navigation:NavigateBack()"), "false");
    EXPECT_EQ(state.Eval("navigation.Title"), "Next");

    // Three assignments are made but the event fires only twice, so a handler cannot count on one
    // event per assignment.
    EXPECT_EQ(RunChunk(state.L, "fired = 0\n"
                                "navigation.OnTabVisibilityChanged:connect(function() fired = fired + 1 end)\n"
                                "navigation.TabVisibility = true\n"
                                "navigation.TabVisibility = true\n"
                                "navigation.TabTrayOpacity = 0.5\n"),
              "");
    EXPECT_EQ(state.Eval("fired"), "2");
    EXPECT_EQ(state.Eval("navigation.TabTrayOpacity"), "0.5");
}

TEST_F(CoreModuleShellTest, ScriptsAttachAPagesComponents)
{
    ASSERT_TRUE(shell.Navigation().Navigate(lodrin::URL(BString(u"Trelin://home.page"))));
    shell.Settle();
    tavra::Group *dock = shell.Dock(u"ModalDock");
    // The dock is lent to the script under a global name, while its nodes are counted natively to
    // confirm what the script did.
    state.Set("dock", dock, tavra::Group::s_pvSwigType);
    // Attaching returns the component built for the reference called 'page' and adds one node to
    // the dock.
    EXPECT_EQ(RunChunk(state.L, "page = navigation.CurrentRequest.Page\n"
                                "component = page:Attach('page', dock)\n"),
              "");
    EXPECT_EQ(state.Eval("swig_type(component)"), "tavra::Component *");
    EXPECT_EQ(state.Eval("page:ComponentExists('page') and not page:ComponentExists('other')"), "true");
    EXPECT_EQ(dock->GetLuaNodes().size(), 1u);
    // A component reference can be attached once at a time; a second try raises an error, as does
    // a name the page does not have, each with its own text.
    EXPECT_EQ(state.Eval("page:Attach('page', dock)"), "error: Page::Attach the component reference is attached already");
    EXPECT_EQ(state.Eval("page:Attach('other', dock)"), "error: Page::Attach has no component reference of that name");
    // Detaching takes the same name and group as attaching and removes the node again, leaving the
    // dock empty.
    EXPECT_EQ(state.Eval("page:Detach('page', dock)"), "true");
    EXPECT_TRUE(dock->GetLuaNodes().empty());
    EXPECT_EQ(state.Eval("page.Path:ToString(0)"), "Trelin://home.page");
}

TEST_F(CoreModuleShellTest, ScriptsShowAndAnswerDialogs)
{
    // Puts a page on screen and lets the shell settle before a dialog is opened over it.
    ASSERT_TRUE(shell.Navigation().Navigate(lodrin::URL(BString(u"Trelin://home.page"))));
    shell.Settle();
    // The handler adds one entry per exit, so the length of exits later tells how often OnExit
    // fired.
    EXPECT_EQ(RunChunk(state.L, "request = dialogs:GetDialog(URL('ask.dialog?q=1'))\n"
                                "exits = {}\n"
                                "request.OnExit:connect(function(r) exits[#exits + 1] = r.Result.ExitType end)\n"
                                "request:Show()\n"),
              "");
    EXPECT_EQ(state.Eval("dialogs:CurrentlyShowingDialog()"), "true");
    // The dialog is configured as ask.dialog without a query; the request is still found and keeps
    // the query in its URL.
    EXPECT_EQ(state.Eval("request.URL:ToString(0)"), "ask.dialog?q=1");
    shell.Frame();
    // Exits twice with different answers to show that only the first one counts.
    EXPECT_EQ(RunChunk(state.L, "request.Result.UserValue = 'kept'\n"
                                "request:Exit(DialogExitType_Cancel)\n"
                                "request:Exit(DialogExitType_OK)\n"),
              "");
    // The text is the number of exits followed by the first exit type: one exit, with Cancel,
    // which has the value 1. The later OK adds nothing.
    EXPECT_EQ(state.Eval("#exits .. ' ' .. exits[1]"), "1 1");
    // No script listens to OnDialogOut here, so the dialog leaves the stack without a call to
    // DialogOutComplete.
    EXPECT_EQ(shell.Dialogs().GetTop(), nullptr);
    EXPECT_EQ(state.Eval("dialogs:CurrentlyShowingDialog()"), "false");
    // An unknown dialog name raises an error, so scripts cannot test the result for nil.
    EXPECT_EQ(state.Eval("dialogs:GetDialog(URL('nothing.dialog'))"),
              "error: DialogManager::GetDialog Cannot find dialog");
}

} // namespace
