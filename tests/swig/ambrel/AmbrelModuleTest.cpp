// The script module "ambrel_svc" from Lua: the downloads categories with and
// without the operator's library, the settings object's read-only values, the
// launches and their overloads, and wrong or nil arguments.
#include <gtest/gtest.h>

#include <string>

#include "platform/process/Program.h"
#include "platform/registry/RegistryApi.h"
#include "tests/operators/ambrel/AmbrelLibraryFixture.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/TraceCollector.h"

namespace {

namespace reg = platform::registry;
using testsupport::RunChunk;

// Adds a script state with the module loaded to the library fixture. As a member of the derived
// class, the state is destroyed before the base class tears down what its objects may still use.
class AmbrelModuleTest : public ambreltest::AmbrelFixture {
protected:
    // The default lets ordinary tests run with the libraries; the derived fixture below passes
    // false.
    explicit AmbrelModuleTest(bool withLibraries = true) : AmbrelFixture(withLibraries)
    {
        EXPECT_EQ(script.Require("ambrel_svc"), "");
    }
    std::string Eval(const std::string &expression) { return script.Eval(expression); }
    std::string Run(const std::string &code) { return script.Run(code); }

    testsupport::CoreScriptState script;
};

TEST_F(AmbrelModuleTest, ConstantsAndFunctions)
{
    const std::pair<const char *, const char *> cases[] = {
        {"ClockTypes_Analog", "0"}, {"ClockTypes_Digital", "1"}, {"ClockTypes_None", "2"},
        {"AmbrelLocation_CallPlan", "0"}, {"AmbrelLocation_DeviceStatus", "1"}, {"AmbrelLocation_HomeTab", "2"},
        {"AmbrelLocation_MyDocuments", "3"}, {"type(Ambrel_NavigateTo)", "function"},
        {"type(AmbrelPhotos_GetStatus)", "function"},
    };
    for (const auto &[expression, value] : cases)
        EXPECT_EQ(Eval(expression), value) << expression;
}

TEST_F(AmbrelModuleTest, CategoriesAndThumbnailsFromTheLibrary)
{
    // The names are Lua globals, so they last from one Run or Eval to the next. Items count from
    // 0: "Games" at 1 is the second of three, and index 3 is past the end.
    ASSERT_EQ(Run("w = AmbrelDownloadsWrapper() c = w:GetCategories() games = c:GetItem(1)"), "");
    const std::pair<const char *, const char *> cases[] = {
        {"swig_type(c)", "Trelin::SimpleCollection<Trelin::Operators::Ambrel::AmbrelCategory > *"},
        {"c:GetCount()", "3"},
        {"w:GetCategoryCount()", "3"},
        {"games:GetCategoryName()", "Games"},
        {"games:GetCategoryIcon()", "\\Windows\\ambrel\\games.png"},
        {"games:GetCategoryId()", "12"},
        {"games:GetThubmnailIsNew()", "false"},
        {"games:GetThumbnailTitle()", ""},
        {"w:GetNextThumbnail(games)", "true"},
        {"games:GetThumbnailTitle()", "Tile Drift"},
        {"w:SetNextThumbnail(games) and w:GetNextThumbnail(games)", "true"},
        {"games:GetThumbnailTitle()", "Orbit Run"},
        {"games:GetThubmnailIsNew()", "true"},
        {"w:LaunchCategory(games)", "true"},
        {"w:LaunchCurrentThumbnail(games)", "true"},
        {"w:NewContentAvailable()", "true"},
        {"w:NewContentAvailable()", "false"},
        {"c:GetItem(3)", "nil"},
    };
    // The order of the cases matters, because they share one wrapper and some calls change it. The
    // title is empty until GetNextThumbnail gives "Tile Drift", and the next step gives "Orbit
    // Run". New content is reported once and then no longer, so swapping those two rows would
    // fail.
    for (const auto &[expression, value] : cases)
        EXPECT_EQ(Eval(expression), value) << expression;
    // A category outlives its collection's last name in the script.
    ASSERT_EQ(Run("c = nil collectgarbage()"), "");
    // The full collection has run by now, so the category is read after the script has let its
    // collection go.
    EXPECT_EQ(Eval("games:GetCategoryName()"), "Games");
    // Scripts make collections of their own.
    ASSERT_EQ(Run("own = SimpleCollectionAmbrelCategory() own:AddItem(games)"), "");
    // The title reached by the earlier steps is still there, so the new collection hands back the
    // category with its state and not a fresh one.
    EXPECT_EQ(Eval("own:GetItem(0):GetThumbnailTitle()"), "Orbit Run");
}

TEST_F(AmbrelModuleTest, SettingsAreReadOnlyValues)
{
    // 5 is outside the clock types 0 to 2, and the setting reads it as 0.
    reg::SetDWORD(reg::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin\\Ambrel", u"ClockType", 5);
    reg::SetString(reg::HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Trelin\\Ambrel", u"SearchPath", u"\\Windows\\find.exe");
    ASSERT_EQ(Run("s = AmbrelStatus()"), "");
    // Made just before the first access, so that the count below covers only the traces of these
    // reads and writes.
    testsupport::TraceCollector traces;
    EXPECT_EQ(Eval("s.ClockType.Value"), "0");
    // Writing this value raises no script error. It leaves one assertion report instead, and the
    // value stays 0.
    EXPECT_EQ(Run("s.ClockType.Value = 1"), "");
    EXPECT_EQ(traces.Count(u"_unconverter != NULL || _setter != NULL"), 1);
    EXPECT_EQ(Eval("s.ClockType:GetValue()"), "0");
    EXPECT_EQ(Eval("s.SearchPath.Value"), "\\Windows\\find.exe");
    EXPECT_EQ(Eval("swig_type(s.SearchPath)"), "Trelin::Services::RegistryValue<Trelin::string > *");
    EXPECT_EQ(Eval("swig_type(s.AnalogXPosition)"), "Trelin::Services::RegistryValue<unsigned int,int > *");
    EXPECT_EQ(Eval("swig_type(s.RunPush)"), "Trelin::Services::RegistryValue<unsigned int > *");
    // Unlike ClockType, this value takes a write: 40 is read back.
    EXPECT_EQ(Run("s.AnalogXPosition.Value = 40"), "");
    EXPECT_EQ(Eval("s.AnalogXPosition.Value"), "40");
    // Replacing the value object itself is another matter than writing its Value, and it stops
    // with a script error.
    EXPECT_EQ(Run("s.ClockType = 1"), "Attempt to set immutable variable: ClockType");
    // Nothing has stored this value, so it is reported as absent.
    EXPECT_EQ(Eval("s.RunPush.Exists"), "false");
}

TEST_F(AmbrelModuleTest, NavigateToStartsTheApplicationAndRefusesOtherArgumentLists)
{
    // The log is shared by the process, so starts from earlier tests would spoil the count.
    platform::process::ClearStartLog();
    // The home tab starts no program, so the single entry found later comes from the device status
    // call. That call also shows that a second, text argument is accepted.
    EXPECT_EQ(Run("Ambrel_NavigateTo(AmbrelLocation_HomeTab)"), "");
    EXPECT_TRUE(platform::process::StartLog().empty());
    EXPECT_EQ(Run("Ambrel_NavigateTo(AmbrelLocation_DeviceStatus, 'unused')"), "");
    // Must hold before entry 0 is read.
    ASSERT_EQ(platform::process::StartLog().size(), 1u);
    EXPECT_EQ(platform::process::StartLog()[0].program, u"\\Application Data\\KOV_APP\\KOV_OPT.exe");
    // No argument, a text for the location, three arguments and a table as the second: none fits
    // an overload, so the error names the function and not an argument.
    for (const char *call : {"Ambrel_NavigateTo()", "Ambrel_NavigateTo('x')", "Ambrel_NavigateTo(1, 2, 3)",
                             "Ambrel_NavigateTo(1, {})"})
        EXPECT_EQ(Run(call), "No matching function for overloaded 'Ambrel_NavigateTo'") << call;
}

TEST_F(AmbrelModuleTest, WrongAndNilObjectsAreRefused)
{
    ASSERT_EQ(Run("w = AmbrelDownloadsWrapper()"), "");
    // With a colon the wrapper is argument 1 and the category argument 2, so nil and a wrapper in
    // the category's place are refused as 2. The dot calls after them pass the object by hand, and
    // it is refused as argument 1.
    EXPECT_EQ(Run("w:LaunchCategory(nil)"), "Invalid argument 2");
    EXPECT_EQ(Run("w:GetNextThumbnail(w)"), "Invalid argument 2");
    EXPECT_EQ(Run("w.UpdateNow(nil)"), "Invalid argument 1");
    EXPECT_EQ(Run("w.UpdateNow(AmbrelStatus())"), "Invalid argument 1");
    // A table is no path and gives -1 without a script error, while a path gives 0. The four
    // backslashes become two in the Lua source and one in the path.
    EXPECT_EQ(Eval("AmbrelPhotos_GetStatus({})"), "-1");
    EXPECT_EQ(Eval("AmbrelPhotos_GetStatus('\\\\My Documents\\\\a.jpg')"), "0");
}

// Runs in a process of its own: nothing may have bound the libraries before.
class AmbrelModuleWithoutLibraries : public AmbrelModuleTest {
protected:
    // Hands false down to the library fixture, while the module is loaded just the same.
    AmbrelModuleWithoutLibraries() : AmbrelModuleTest(false) {}
};

TEST_F(AmbrelModuleWithoutLibraries, EverythingAnswersNotAvailable)
{
    // The wrapper and its collection are still made, so scripts need no nil check before they ask
    // for a count.
    ASSERT_EQ(Run("w = AmbrelDownloadsWrapper() c = w:GetCategories()"), "");
    const std::pair<const char *, const char *> cases[] = {
        {"c ~= nil", "true"},
        {"c:GetCount()", "0"},
        {"w:GetCategoryCount()", "0"},
        {"w:NewContentAvailable()", "false"},
        {"w:UpdateNow()", "false"},
        {"w:LaunchSettings()", "false"},
        {"w:LaunchAbout()", "false"},
        {"AmbrelPhotos_GetStatus('\\\\My Documents\\\\a.jpg')", "-1"},
    };
    // Counts are 0, launches and updates answer false, and the photo path that gave 0 with the
    // library now gives -1.
    for (const auto &[expression, value] : cases)
        EXPECT_EQ(Eval(expression), value) << expression;
    // Forces the wrapper's release inside the test, so that a failure in its clean-up without the
    // libraries shows here.
    EXPECT_EQ(Run("w = nil collectgarbage()"), "");
}

} // namespace
