// "launcher_svc" from Lua: the launch items, the managers and their collections,
// the active index and icon requests, with the module's argument errors.
#include "tests/support/IcoWriter.h"
#include "tests/support/TraceCollector.h"
#include "tests/swig/launcher/LauncherScriptFixture.h"

#include <string>

namespace {

using launcherscript::kCompositeKey;
using launcherscript::kOperatorKey;
using launcherscript::kProgramKey;

using LauncherModuleTest = launcherscript::LauncherScriptTest;

// Each expression is turned into text by the script state and searched for the expected part. A
// raised error comes back as text too, so values and wrapper errors share one table. The cases run
// in order on one state: the active index is read as -1 before a later case sets it.
TEST_F(LauncherModuleTest, ItemsAreMadeAndChangedFromScripts)
{
    // In the first case four backslashes in C++ are two in Lua and one in the path. The joined
    // text is "Calc", "\calc.lnk", "\c.png" and then -1, the index of an item that belongs to no
    // list. Numbers given as indexes lose their fraction: 4.75 is kept as 4 and 2.9 as 2.
    struct Case {
        const char *expression, *expected;
    } cases[] = {
        {"(function() local p = ProgramItem() p:SetName('Calc') p:SetPath('\\\\calc.lnk') p:SetIconPath('\\\\c.png')"
         " return p:GetName() .. p:GetPath() .. p:GetIconPath() .. p:GetIndex() end)()",
         "Calc\\calc.lnk\\c.png-1"},
        {"(function() local p = OperatorItem() p:SetIndex(4.75) return p:GetIndex() end)()", "4"},
        {"(function() local f = ProgramFolderItem('Games', '\\\\g.lnk') return f:GetName() .. f:GetPath() end)()",
         "Games\\g.lnk"},
        {"ProgramFolderItem():GetName()", ""},
        {"CompositeItem().ReadOnly", "false"},
        {"swig_type(PhoneItem())", "Qxv::Services::Launcher::PhoneItem *"},
        {"TrelinItem():GetIcon()", "nil"},
        // Launch answers whether anything started.
        {"ProgramItem():Launch()", "false"},
        {"PhoneItem():Launch()", "true"},
        {"ProgramItem_GetActiveIndex()", "-1"},
        {"(function() ProgramItem_SetActiveIndex(2.9) return ProgramItem_GetActiveIndex() end)()", "2"},
        {"swig_equals(ProgramManager_Instance(), ProgramManager_Instance())", "true"},
        {"ProgramManager_Instance():GetLaunchItems():GetCount()", "0"},
        // Errors of the wrappers, as scripts see them.
        {"ProgramFolderItem('only one')", "No matching function for overloaded 'new_ProgramFolderItem'"},
        {"ProgramItem().GetName(nil)", "Invalid argument 1"},
        {"ProgramManager_Instance():Update(nil)", "Invalid argument 2"},
        {"ProgramManager_Instance():Update(CompositeItem())", "Invalid argument 2"},
        {"(function() CompositeItem().ReadOnly = true end)()", "This variable is immutable"},
        {"(function() ProgramManager_Instance().OnUpdate = nil end)()", "This variable is immutable"},
    };
    for (const Case &c : cases) {
        // A search rather than an exact match lets an error case name just the wrapper's message,
        // whatever text Lua puts around it.
        const std::string result = s.Eval(c.expression);
        EXPECT_NE(result.find(c.expected), std::string::npos) << c.expression << " gave " << result;
    }
    // The active index is set without an item, so it isn't tied to one that goes away. Putting
    // back -1 keeps the 2 set above from reaching later tests.
    s.Run("ProgramItem_SetActiveIndex(-1)");
}

// The entries go into the registry before a manager is asked for its items. The program source
// takes a rename and the operator source refuses one.
TEST_F(LauncherModuleTest, ManagersListTheirSourcesAndWriteBackChanges)
{
    // The slot name under the key becomes the item's index: slot "1" holds Beta, which GetItem(1)
    // returns and whose GetIndex gives 1.
    SetEntry(kProgramKey, u"0", u"\\Windows\\a.lnk", u"Alpha");
    SetEntry(kProgramKey, u"1", u"\\Windows\\b.lnk", u"Beta");
    SetEntry(kOperatorKey, u"0", u"\\Windows\\op.lnk", u"Operator");
    // The handler is connected before Update, so the one update is recorded. SetName alone changes
    // the item; Update is the call whose result the registry check below reads.
    ASSERT_EQ(s.Run(R"(
        programs = ProgramManager_Instance()
        updated = {}
        programs.OnUpdate:connect(function(index) updated[#updated + 1] = index end)
        items = programs:GetLaunchItems()
        second = items:GetItem(1)
        second:SetName('Gamma')
        written = programs:Update(second)
    )"),
              "");
    EXPECT_EQ(s.Eval("swig_type(items)"),
              "Qxv::Services::Launcher::LICollection<Qxv::Services::Launcher::ProgramItem > *");
    EXPECT_EQ(s.Eval("items:GetCount() .. ' ' .. items:GetItem(0):GetName() .. ' ' .. second:GetIndex()"),
              "2 Alpha 1");
    EXPECT_EQ(s.Eval("written"), "true");
    EXPECT_EQ(s.Eval("table.concat(updated, ',')"), "1");
    // The new name lands in the item's own slot, "1", as its DispName.
    EXPECT_EQ(GetString(std::u16string(kProgramKey) + u"\\1", u"DispName"), u"Gamma");
    // Read again, the source gives the written name.
    EXPECT_EQ(s.Eval("programs:GetLaunchItems():GetItem(1):GetName()"), "Gamma");

    // A source scripts may not change refuses with its assertion.
    testsupport::g_traces.clear();
    // The collector is connected just around the refused update, so the assertion found below
    // comes from that call.
    tavra::Debug::OnTrace.Connect(&testsupport::CollectTrace);
    EXPECT_EQ(s.Eval("OperatorManager_Instance():Update(OperatorManager_Instance():GetLaunchItems():GetItem(0))"),
              "false");
    tavra::Debug::OnTrace.Disconnect(&testsupport::CollectTrace);
    EXPECT_TRUE(testsupport::Asserted(u"!\"it should never happened.\""));
    EXPECT_EQ(GetString(std::u16string(kOperatorKey) + u"\\0", u"DispName"), u"Operator");
    s.Run("programs, items, second = nil, nil, nil");
}

// The configuration document has to be written before the manager's items are read, since the
// pages are listed from it.
TEST_F(LauncherModuleTest, PageItemsComeFromTheConfigurationAndLaunchThroughTheCommandLine)
{
    WritePages({{u"home.page", u"Home"}, {u"calls.page", u"Calls"}});
    ASSERT_EQ(s.Run("pages = TrelinManager_Instance():GetLaunchItems()"), "");
    // Pages keep the document's order and show their titles: the count 2 joined to the second
    // title gives "2Calls".
    EXPECT_EQ(s.Eval("pages:GetCount() .. pages:GetItem(1):GetName()"), "2Calls");
    EXPECT_EQ(s.Eval("pages:GetItem(1):Launch()"), "true");
    // The command line carries the page's name, calls.page, and not its title. It is read from the
    // current user's root, while the fixture's GetString looks in the local machine root by
    // default.
    EXPECT_EQ(GetString(u"Software\\Qxv", u"TrelinTestCommandline", platform::registry::HKEY_CURRENT_USER), u"--switchtopage Trelin://calls.page");
    // An item not from the document launches nothing.
    EXPECT_EQ(s.Eval("TrelinItem():Launch()"), "false");
    s.Run("pages = nil");
}

// Completion arrives through the dispatcher, so the test has to run it before it can look at the
// results.
TEST_F(LauncherModuleTest, IconRequestsCompleteOnTheUiThread)
{
    // The icon file stands beside the program under the same base name. The program file is empty,
    // so the 32 pixel image checked below can't come out of it.
    root.WriteBytes("Windows/calc.ico", testsupport::MakeIco({testsupport::SolidIcoImage(32, 0x00C000)}));
    root.Write("Windows/calc.exe", "");
    // The handler is connected before the request begins, so a quick completion can't be missed.
    // It stores both of its arguments as one text, which makes "true true" mean the right loader
    // and an image present.
    ASSERT_EQ(s.Run(R"(
        loader = AsyncIconLoader()
        results = {}
        loader.OnComplete:connect(function(who, present)
            results[#results + 1] = tostring(swig_equals(who, loader)) .. ' ' .. tostring(present)
        end)
        begun = loader:BeginLoadIcon('\\Windows\\calc.exe')
    )"),
              "");
    EXPECT_EQ(s.Eval("begun"), "true");
    ASSERT_TRUE(ui.RunUntil([&] { return s.Eval("#results") == "1"; }));
    EXPECT_EQ(s.Eval("results[1]"), "true true");
    EXPECT_EQ(s.Eval("loader.Image:GetWidth()"), "32");
    EXPECT_EQ(s.Eval("swig_equals(loader:GetImage(), loader.Image)"), "true");
    EXPECT_NE(s.Eval("(function() loader.Image = nil end)()").find("This variable is immutable"), std::string::npos);

    // The loader may be used again; each request reports once.
    ASSERT_EQ(s.Run("loader:BeginLoadIcon('\\\\Windows\\\\calc.exe')"), "");
    // The results are kept from the first request, so a count of 2 means that the second one
    // reported as well.
    ASSERT_TRUE(ui.RunUntil([&] { return s.Eval("#results") == "2"; }));
    EXPECT_EQ(s.Eval("results[2]"), "true true");
    // The loader is released and collected while the dispatcher and the device root still exist.
    s.Run("loader = nil");
    s.Collect();
}

} // namespace
