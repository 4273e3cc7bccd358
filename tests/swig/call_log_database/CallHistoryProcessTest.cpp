// A call that another process adds to the history reaches a page script: the
// missed-call count's change event fires, and the script's new query sees the call.
#include "services/contacts/PoomDatabase.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/DeviceTool.h"
#include "tests/support/ScriptRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::RunChunk;

TEST(CallHistoryProcessTest, MissedCallFromAnotherProcessFiresTheScriptEvent)
{
    ContentDeviceRoot root;
    TestUiDispatcher ui;
    Trelin::services::contacts::PoomDatabase::DestroyInstance();
    // The script's entries reach the contact store: the state goes before it.
    struct State : testsupport::CoreScriptState {
        ~State()
        {
            Close();
            Trelin::services::contacts::PoomDatabase::DestroyInstance();
        }
    } script;
    lua_State *L = script.L;
    ASSERT_EQ(script.Require("machine_status_svc"), "");
    ASSERT_EQ(script.Require("call_log_database_svc"), "");
    ASSERT_EQ(RunChunk(L, R"(
        status = MachineStatus()
        calls = CallLogDatabase()
        missed = CallLogWhereCondition()
        missed:SetCondition('Filter', 0, CallLogWhereCondition_Missed)
        before = calls:Select(missed):GetCount()
        heard = nil
        status.MissedCalls.OnValueChanged:connect(function()
            local latest = calls:Select(missed):GetItem(0)
            heard = latest:GetNumber():GetValue() .. ' ' .. tostring(latest:GetPoomContact():HasValue())
        end)
    )"), "");

    ASSERT_EQ(RunDeviceTool(root.Path(), {"call", "missed", "+48601234567", "Łukasz"}), 0);
    std::string heard;
    EXPECT_TRUE(ui.RunUntil([&] {
        lua_getglobal(L, "heard");
        heard = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return !heard.empty();
    }));
    EXPECT_EQ(heard, "+48601234567 true");  // a sample contact's number, written differently
    EXPECT_EQ(RunChunk(L, "assert(calls:Select(missed):GetCount() == before + 1)"), "");
}

} // namespace
