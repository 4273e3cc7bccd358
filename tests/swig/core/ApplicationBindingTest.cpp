// Scripts reaching the application: its services, soft keys, gestures, the
// navigator's wheel records, logs and the phone's call start.
#include "platform/phone/MakeCall.h"
#include "shell/Application.h"
#include "shell/ScriptStates.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/LogCollector.h"
#include "tests/support/ShellContent.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace {

using Bstrlib::BString;
using testsupport::CoreScriptState;
using Trelin::Application;

// Runs Lua chunks against a live application and compares what scripts see with what the native
// objects hold. SetUp creates the application and publishes it to the script state as
// _application, which the chunks rely on, and TearDown ends it while the state still exists. The
// tests go both ways: scripts change settings that native getters confirm, and native code fires
// events that script handlers answer. The phone call test at the end needs no application and
// reads back the calls recorded by the platform layer.
class ApplicationBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owned = std::make_unique<Application>();
        application = owned.get();
        Trelin::ScriptStates::SetApplicationGlobal(state.L, *application);
    }
    void TearDown() override { owned.reset(); }

    // Declared first, so it is built before the script state and the application and destroyed
    // after them.
    testsupport::ShellContent device;
    CoreScriptState state;
    std::unique_ptr<Application> owned;
    // Borrowed from owned, so it must not be used once TearDown has run.
    Application *application = nullptr;
};

TEST_F(ApplicationBindingTest, TheServicesAreTheApplicationsOwn)
{
    EXPECT_EQ(state.Eval("swig_equals(Application_Instance(), _application)"), "true");
    EXPECT_EQ(state.Eval("swig_type(_application.GlideX)"), "Trelin::Services::GlideX::GlideX *");
    EXPECT_EQ(state.Eval("swig_type(_application:GetNavigator())"), "Trelin::Services::Navigator::Navigator *");
    EXPECT_EQ(state.Eval("swig_type(_application.OnVisibilityChanged)"), "lodrin::detail::ILuaEvent *");
    EXPECT_EQ(state.Eval("_application.Orientation"), "0");
    EXPECT_EQ(state.Eval("_application.BroadcastMessage"), "");
    EXPECT_EQ(state.Eval("_application:GetScopedLog('pages') ~= nil"), "true");
    EXPECT_EQ(state.Eval("swig_type(_application:GetScopedLog('pages'))"), "Trelin::Log::IScopedLog *");
    // Run returns the error text, or an empty string when the chunk succeeded.
    EXPECT_EQ(state.Run("_application.Navigation = nil"), "Attempt to set immutable variable: Navigation");

    // The top-most flag reads back whatever the window did with it.
    EXPECT_EQ(state.Run("_application.TopMost = true"), "");
    EXPECT_TRUE(application->GetTopMost());
    EXPECT_EQ(state.Eval("_application:GetTopMost()"), "true");

    // Events fire into script handlers.
    EXPECT_EQ(state.Run("shown = 0\n_application.OnVisibilityChanged:connect(function() shown = shown + 1 end)"), "");
    // The handler runs inside invoke, so the count can be checked straight away without running a
    // message loop.
    application->OnVisibilityChanged.invoke();
    EXPECT_EQ(state.Eval("shown"), "1");
}

TEST_F(ApplicationBindingTest, EachStoreValueHoldsAReference)
{
    Trelin::Services::Store *store = application->GetStore();
    ASSERT_NE(store, nullptr);
    // The application may hold references of its own, so the test measures changes from this count
    // and expects no fixed number.
    const int before = store->GetRefCount();
    // The attribute and the getter each hand out a value with its own reference, though both point
    // at the same store.
    EXPECT_EQ(state.Run("a = _application.Store\nb = _application:GetStore()"), "");
    EXPECT_EQ(store->GetRefCount(), before + 2);
    EXPECT_EQ(state.Eval("swig_equals(a, b)"), "true");
    EXPECT_EQ(state.Run("a = nil\nb = nil"), "");
    // Setting the variables to nil only makes the values garbage; the references are given back
    // when the collector finalises them.
    state.Collect();
    EXPECT_EQ(store->GetRefCount(), before);
}

TEST_F(ApplicationBindingTest, TheInputPanelRequestIsOnlyLogged)
{
    testsupport::LogCollector entries;
    application->GetLogManager().AddListener(&entries, 0, BString());
    EXPECT_EQ(state.Run("_application:ShowInputPanel(InputPanel_Keyboard)\n_application:HideInputPanel()"), "");
    // The collector is a local object, so it is removed before it goes out of scope.
    application->GetLogManager().RemoveListener(&entries);
    // The comparison is with the whole list, so it also shows that HideInputPanel logs nothing.
    EXPECT_EQ(entries.Lines(), std::vector<std::string>{"Application:1: SIP is currently disabled in Trelin, so not displaying it."});
}

TEST_F(ApplicationBindingTest, KeysPassOnlyWhileInputIsAllowed)
{
    // No movie is loaded: a key that passes is refused by the application, one
    // that does not pass never reaches it; neither raises.
    EXPECT_EQ(state.Run("_application:AllowInputProcessing(false)\n_application:ProcessKey(1, 13, true, false)"), "");
    EXPECT_FALSE(application->IsInputAllowed());
    EXPECT_EQ(state.Run("_application:AllowInputProcessing(true)"), "");
    EXPECT_TRUE(application->IsInputAllowed());
}

TEST_F(ApplicationBindingTest, SoftkeysHoldTheirCallbackOpaquely)
{
    EXPECT_EQ(state.Run("f = function() end\nkey = Softkey('Back', f, 'ctx')"), "");
    EXPECT_EQ(state.Eval("swig_type(key.connect)"), "LuaFunction *");
    // Reading connect gives a wrapper object around the callback, not the Lua function itself, so
    // comparing it with f is false.
    EXPECT_EQ(state.Eval("key.connect == f"), "false");
    // The wrapper cannot be indexed from a script. Only part of the message is searched for,
    // because Lua puts the chunk position in front of it.
    EXPECT_NE(state.Run("local c = key.connect\nlocal x = c.anything").find("attempt to index local 'c' (a userdata value)"),
              std::string::npos);
    EXPECT_EQ(state.Run("key.connect = print\nkey.text = 'Menu'\n_application:SetLeftSoftkey(key)"), "");
    EXPECT_EQ(application->GetSoftkey(0).GetText(), BString(u"Menu"));
    // Pushes the expected function and then the stored callback, and compares the two top slots
    // without metamethods. Both are popped afterwards so that the stack is balanced for the next
    // chunk.
    lua_getglobal(state.L, "print");
    application->GetSoftkey(0).GetCallbackFunction().PushValue();
    EXPECT_TRUE(lua_rawequal(state.L, -1, -2)) << "the assignment replaced the callback";
    lua_pop(state.L, 2);
    // Saving puts one entry on the stack of soft key 0 and restoring takes it off, so the depth
    // goes from 0 to 1 and back.
    EXPECT_EQ(state.Run("_application:SaveSoftkeyState()"), "");
    EXPECT_EQ(application->GetSoftkeyStackDepth(0), 1u);
    EXPECT_EQ(state.Run("_application:RestoreSoftkeySate()"), "");
    EXPECT_EQ(application->GetSoftkeyStackDepth(0), 0u);
}

TEST_F(ApplicationBindingTest, GesturesAndTheWheel)
{
    EXPECT_EQ(state.Run("g = _application.GlideX\ng.VerticalEnabled = false"), "");
    // The two directions are independent: switching off the vertical one leaves the horizontal one
    // on until DisableAll.
    EXPECT_FALSE(application->GetGlideX()->GetVerticalEnabled());
    EXPECT_TRUE(application->GetGlideX()->GetHorizontalEnabled());
    EXPECT_EQ(state.Run("g:DisableAll()"), "");
    EXPECT_EQ(state.Eval("g.HorizontalEnabled"), "false");

    // The script receives the out parameter as an object and answers by writing its value field,
    // which sets the native bool that invoke was given.
    EXPECT_EQ(state.Run("up = 0\ng.OnUp:connect(function(handled) up = up + 1; handled.value = true end)"), "");
    bool handled = false;
    application->GetGlideX()->OnUp.invoke(out_param<bool>(&handled));
    EXPECT_EQ(state.Eval("up"), "1");
    EXPECT_TRUE(handled);

    Trelin::Services::Navigator::WheelEvent wheel;
    wheel.direction = Trelin::Services::Navigator::WheelDirection::CounterClockwise;
    wheel.totalMovement = -3;
    // The script gets the address of this local record, so its assignments are visible in the
    // native fields below.
    state.Set("wheel", &wheel, Trelin::Services::Navigator::WheelEvent::s_pvSwigType);
    // In Lua, 'and' yields its second operand when the first is true, so one expression checks the
    // direction and returns the movement.
    EXPECT_EQ(state.Eval("wheel.direction == WheelDirection_CounterClockwise and wheel.totalMovement"), "-3");
    EXPECT_EQ(state.Run("wheel.speed = 2.5\nwheel.currentPosition = -7"), "");
    // The field holds whole numbers, so 2.5 from the script is stored as 2.
    EXPECT_EQ(wheel.speed, 2);
    EXPECT_EQ(wheel.currentPosition, -7);

    EXPECT_EQ(state.Run("_application.Navigator:SetMode(NavigatorMode_Wheel)"), "");
    EXPECT_EQ(application->GetNavigator()->GetHardwareMode(), 0) << "without a window the hardware is left alone";
}

TEST(PhoneMakeCallTest, TheRecordCarriesNumberAndName)
{
    CoreScriptState state;
    // The recorded calls are not tied to this test's script state, so earlier ones are cleared
    // before the count of 2 is checked.
    platform::phone::ClearMadeCalls();
    EXPECT_EQ(state.Run("PhoneMakeCall('+4412345')\nPhoneMakeCall('555', 'Ann')"), "");
    const auto calls = platform::phone::MadeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].size, 28u);
    EXPECT_EQ(calls[0].flags, 1u);
    EXPECT_EQ(calls[0].destination, u"+4412345");
    // The form with one argument leaves the name empty.
    EXPECT_EQ(calls[0].calledParty, u"");
    EXPECT_EQ(calls[1].calledParty, u"Ann");
    EXPECT_EQ(state.Run("PhoneMakeCall('1', '2', '3')"), "No matching function for overloaded 'PhoneMakeCall'");
    // The call with three arguments matched no overload, so it left no record behind.
    EXPECT_EQ(platform::phone::MadeCalls().size(), 2u);
}

} // namespace
