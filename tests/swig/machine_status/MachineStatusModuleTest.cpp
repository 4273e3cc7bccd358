// The script module "machine_status_svc" from Lua: constants, read-only
// attributes, 16-bit whole numbers, values and records that keep their owners
// alive, the requirement list's ends and indexes, and nil where an object belongs.
#include "platform/registry/DeviceRegistry.h"
#include "platform/pim/UnreadCounts.h"
#include "platform/script/Script.h"
#include "shell/ScriptStates.h"
#include "swig/core/trelinluabindings.h"
#include "swig/machine_status/machine_statusluabindings.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/ScriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::RunChunk;
using platform::registry::Key;

// Each test makes its own copy, so it starts with a new script state and a new "ms" object.
// RunChunk gives an empty text on success and the error's text otherwise, which the tests compare
// directly.
struct MachineStatusState {
    // The module has to be loaded before MachineStatus can be called. These checks are EXPECT
    // because the ASSERT forms return from the function, which a constructor doesn't allow.
    MachineStatusState()
    {
        EXPECT_EQ(script.Require("machine_status_svc"), "");
        EXPECT_EQ(RunChunk(L, "ms = MachineStatus()"), "");
    }

    std::string Eval(const std::string &expression) { return script.Eval(expression); }

    // The order of the members matters: the device root and dispatcher exist before the script
    // state and outlast it, and L is copied from the script state, so it must come after it.
    ContentDeviceRoot root;
    TestUiDispatcher ui;
    testsupport::CoreScriptState script;
    lua_State *L = script.L;
};

TEST(MachineStatusModuleTest, Constants)
{
    MachineStatusState s;
    // Eval gives every result as text, so the numeric constants are compared with strings.
    const std::pair<const char *, const char *> cases[] = {
        {"NetworkType_HSDPA", "8"},        {"BluetoothConnectionStatus_Discoverable", "3"},
        {"VolumeLevel_Loud", "3"},         {"RingModeType_RingOnce", "7"},
        {"BusyStatus_Tentative", "4"},     {"Profile_Automatic", "3"},
        {"SettingType_MicrosoftPush", "6"}, {"SettingsRequirements_CellularRadioOn", "3"},
        {"type(MachineStatus_GetPhoneNumber())", "string"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.Eval(c.first), c.second) << c.first;
}

// The attributes of "ms" can't be replaced, but the Value inside one can be set. Such a write goes
// through to the registry.
TEST(MachineStatusModuleTest, ValuesAreReadOnlyAttributesWithWritableValues)
{
    MachineStatusState s;
    // The message is compared whole, so it has to name the refused attribute and carry no position
    // in front.
    EXPECT_EQ(RunChunk(s.L, "ms.RingMode = 1"), "Attempt to set immutable variable: RingMode");
    EXPECT_EQ(RunChunk(s.L, "ms.MissedCalls.Exists = true"), "Attempt to set immutable variable: Exists");
    EXPECT_EQ(RunChunk(s.L, "ms.MissedCalls.OnValueChanged = 1"), "Attempt to set immutable variable: OnValueChanged");
    EXPECT_EQ(RunChunk(s.L, "SettingsItem().Type = 2"), "Attempt to set immutable variable: Type");
    EXPECT_EQ(s.Eval("swig_type(ms.RingMode)"),
              "Trelin::Services::RegistryValue<Trelin::string,Trelin::Services::RingModeType::Value > *");
    // The value is written through the attribute and read through the method, which shows that
    // both reach the same number. The registry check after it sees the same 3.
    EXPECT_EQ(s.Eval("(function() ms.MissedCalls.Value = 3 return ms.MissedCalls:GetValue() end)()"), "3");
    EXPECT_EQ(platform::registry::ReadDword(Key::CurrentUser, u"System\\State\\Phone", u"Missed Call Count"), 3u);
    EXPECT_EQ(s.Eval("ms.MissedCalls.Exists"), "true");
    EXPECT_EQ(s.Eval("type(ms.PhoneRadioOn.Value)"), "boolean");
    EXPECT_EQ(s.Eval("type(ms.MobileOperator.Value)"), "string");
    // A boolean setting that pages read as a number.
    EXPECT_EQ(s.Eval("type(ms.DoNotShowWireless.Value)"), "number");
    EXPECT_EQ(s.Eval("swig_type(ms.DoNotShowWireless)"), "Trelin::Services::RegistryValue<unsigned int > *");
    EXPECT_EQ(s.Eval("swig_type(ms.CurrentTime.Value)"), "Trelin::Services::Time *");
    EXPECT_EQ(s.Eval("swig_type(ms.FadeColor.Value)"), "tavra::Color *");
}

// Reading keeps the low 16 bits and takes them as a signed number, while writing stores 32 bits.
TEST(MachineStatusModuleTest, WholeNumbersKeepTheirLow16Bits)
{
    MachineStatusState s;
    // 65540 is 0x10004, which leaves 4. 0xFFFFFFC4 leaves 0xFFC4, or 65476 - 65536 = -60. 32768 is
    // 0x8000, the lowest signed value, and 99 fits unchanged.
    const std::pair<std::uint32_t, const char *> cases[] = {
        {65540, "4"}, {0xFFFFFFC4u, "-60"}, {32768, "-32768"}, {99, "99"}};
    for (const auto &c : cases) {
        // Writing straight to the registry puts the full 32 bits there without passing through the
        // script's setter.
        ASSERT_TRUE(platform::registry::WriteDword(Key::CurrentUser, u"System\\State\\Phone", u"Missed Call Count", c.first));
        EXPECT_EQ(s.Eval("ms.MissedCalls.Value"), c.second) << c.first;
    }
    // A script number is rounded down before it is stored.
    EXPECT_EQ(RunChunk(s.L, "ms.MissedCalls:SetValue(2.75)"), "");
    EXPECT_EQ(platform::registry::ReadDword(Key::CurrentUser, u"System\\State\\Phone", u"Missed Call Count"), 2u);
    // Rounding goes down and not towards zero, so -0.5 becomes -1 and is stored with all 32 bits
    // set. Cutting off the fraction would have stored 0.
    EXPECT_EQ(RunChunk(s.L, "ms.MissedCalls:SetValue(-0.5)"), "");
    EXPECT_EQ(platform::registry::ReadDword(Key::CurrentUser, u"System\\State\\Phone", u"Missed Call Count"), 0xFFFFFFFFu);
}

// A value, an event, a ringtone and a requirement list are taken from owners that the script then
// lets go. They must still work after a collection.
TEST(MachineStatusModuleTest, ValuesAndRecordsKeepTheirOwnersAlive)
{
    MachineStatusState s;
    // The owners are locals or temporaries, so only the four globals can keep them alive. The
    // second collection frees what the first one merely finalized.
    ASSERT_EQ(RunChunk(s.L, "local m = MachineStatus() v = m.MissedCalls e = m.BatteryLife.OnValueChanged m = nil"
                            " local c = RingToneManager():GetAllRingtones() r = c:GetItem(0) c = nil"
                            " req = SettingsItemManager():GetAllSettingsItems():GetItem(0).Requirements"
                            " collectgarbage() collectgarbage()"),
              "");
    EXPECT_EQ(s.Eval("v.Value"), "0");
    EXPECT_EQ(s.Eval("swig_type(e)"), "lodrin::detail::ILuaEvent *");
    EXPECT_EQ(s.Eval("type(r.DisplayName)"), "string");
    EXPECT_EQ(s.Eval("type(req:size())"), "number");
    // Dropping the last references lets the owners go too, and that must raise no error.
    ASSERT_EQ(RunChunk(s.L, "v = nil e = nil r = nil req = nil collectgarbage() collectgarbage()"), "");
}

// An empty list answers nil at both ends and ignores pop_back. Indexes count from 0, unlike Lua's
// own tables.
TEST(MachineStatusModuleTest, RequirementListEndsAndIndexes)
{
    MachineStatusState s;
    ASSERT_EQ(RunChunk(s.L, "item = SettingsItem() req = item.Requirements"), "");
    EXPECT_EQ(s.Eval("req:front()"), "nil");
    EXPECT_EQ(s.Eval("req:back()"), "nil");
    EXPECT_EQ(RunChunk(s.L, "req:pop_back()"), "");
    EXPECT_EQ(s.Eval("req:empty()"), "true");
    // The fraction of 3.9 is dropped, so the second element reads back as 3.
    ASSERT_EQ(RunChunk(s.L, "req:push_back(SettingsRequirements_InternetAccess) req:push_back(3.9)"), "");
    EXPECT_EQ(s.Eval("req:size()"), "2");
    EXPECT_EQ(s.Eval("req:max_size()"), "-1");
    EXPECT_EQ(s.Eval("req:__getitem(1)"), "3");
    // With two elements the valid indexes are 0 and 1. Both 2, just past the end, and -1 are
    // refused, and __setitem doesn't grow the list.
    EXPECT_EQ(RunChunk(s.L, "req:__getitem(2)"), "SWIG_IndexError:in vector::__getitem__()");
    EXPECT_EQ(RunChunk(s.L, "req:__getitem(-1)"), "SWIG_IndexError:in vector::__getitem__()");
    EXPECT_EQ(RunChunk(s.L, "req:__setitem(2, 0)"), "SWIG_IndexError:in vector::__setitem__()");
    ASSERT_EQ(RunChunk(s.L, "req:__setitem(0, 0)"), "");
    // The list is fetched from the item again and shows the 0 written through "req", so the script
    // changes the item's own list and not a copy.
    EXPECT_EQ(s.Eval("item.Requirements:front()"), "0");
}

// Argument numbers count the object itself. In ms:GetNextAlarm(nil) the object is argument 1 and
// nil is argument 2; with a dot, the first value written is argument 1. Leaving an argument out
// gives the same error as nil.
TEST(MachineStatusModuleTest, NilOrWrongObjectsAreArgumentErrors)
{
    MachineStatusState s;
    const std::pair<const char *, const char *> cases[] = {
        {"ms:GetNextAlarm(nil)", "Invalid argument 2"},
        {"ms:GetNextAlarm()", "Invalid argument 2"},
        {"ms.GetNextAlarm(nil, nil)", "Invalid argument 1"},
        {"ms.MissedCalls.GetValue(ms)", "Invalid argument 1"},
        {"ms.MissedCalls.GetValue(nil)", "Invalid argument 1"},
        {"ms.CurrentTime:SetValue(nil)", "Invalid argument 2"},
        {"ms.FadeColor:SetValue(ms)", "Invalid argument 2"},
        {"RingToneManager():PlayRingtone(nil)", "Invalid argument 2"},
        {"RingToneManager():SetCurrentRingtone(ms)", "Invalid argument 2"},
        {"LibraryGeneratorRingTone(nil, nil, 'lib', 1)", "Invalid argument 2"},
        {"LibraryGeneratorSettingsItem(ms, nil, 'lib', 1)", "Invalid argument 1"},
        {"SettingsItem().Requirements.size(nil)", "Invalid argument 1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunChunk(s.L, c.first), std::string(c.second)) << c.first;
    // A fractional index is accepted. An index far past the end must fail, but the text of that
    // error is left open.
    EXPECT_EQ(s.Eval("RingToneManager():GetAllRingtones():GetItem(0.5).FilePath ~= nil"), "true");
    EXPECT_NE(RunChunk(s.L, "RingToneManager():GetAllRingtones():GetItem(1000)"), "");
}

// The handler copies the new value into "heard", which starts at 0, so a 7 there can only have
// come through the event.
TEST(MachineStatusModuleTest, ScriptHandlerHearsAChange)
{
    MachineStatusState s;
    ASSERT_EQ(RunChunk(s.L, "heard = 0 ms.SMSUnread.OnValueChanged:connect(function() heard = ms.SMSUnread.Value end)"),
              "");
    ASSERT_TRUE(platform::pim::SetUnread(platform::pim::MessageKind::Sms, 7));
    // The change is delivered through the dispatcher, so it has to run until the handler has been
    // called.
    EXPECT_TRUE(s.ui.RunUntil([&] { return s.Eval("heard") == "7"; }));
}

} // namespace
