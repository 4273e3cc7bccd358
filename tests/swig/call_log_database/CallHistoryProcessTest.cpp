// A call that another process adds to the history reaches a page script: the
// missed-call count's change event fires, and the script's new query sees the call.
#include "platform/script/Script.h"
#include "services/contacts/PoomDatabase.h"
#include "shell/ScriptStates.h"
#include "swig/call_log_database/call_log_databaseluabindings.h"
#include "swig/core/trelinluabindings.h"
#include "swig/machine_status/machine_statusluabindings.h"
#include "tavra/swig/tavraluabindings.h"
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
    lua_State *L = platform::script::NewState();
    luaopen_tavra(L);
    Trelin::OpenCoreScriptModule(L);
    Trelin::ScriptStates::RegisterPreloadModule(L, "machine_status_svc", &Trelin::swig::OpenMachineStatusModule);
    Trelin::ScriptStates::RegisterPreloadModule(L, "call_log_database_svc", &Trelin::swig::OpenCallLogDatabaseModule);
    ASSERT_EQ(RunChunk(L, R"(
        require 'machine_status_svc'
        require 'call_log_database_svc'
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
    platform::script::Close(L);
    Trelin::services::contacts::PoomDatabase::DestroyInstance();
}

} // namespace
