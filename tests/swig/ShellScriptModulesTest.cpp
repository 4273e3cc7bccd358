// The table of script modules the program hands to the shell: what every script
// state of a page gets from it.
#include "platform/script/Script.h"
#include "shell/ScriptStates.h"
#include "swig/ShellScriptModules.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/ScriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the table itself first, then installs it and looks at what a fresh state receives.
TEST(ShellScriptModulesTest, AStateGetsTheCoreModuleAndThePreloadOfEveryBuiltService)
{
    const Trelin::ScriptModules &modules = Trelin::swig::ShellScriptModules();
    // Stops the test on a wrong size, since front() and back() below need a table that is not
    // empty.
    ASSERT_EQ(modules.services.size(), 15u);
    EXPECT_STREQ(modules.services.front().name, "io_svc");
    EXPECT_STREQ(modules.services.back().name, "dravik_bootstrap_svc");

    // The installed table is shared by the process, so a copy of the current one is kept and put
    // back at the end. Checks after the swap use EXPECT, so a failed one still reaches that
    // restore.
    const Trelin::ScriptModules before = Trelin::ScriptStates::Modules();
    Trelin::ScriptStates::Use(modules);
    lua_State *L = platform::script::NewState();
    luaopen_tavra(L);
    Trelin::ScriptStates::OnLuaStateCreated(L);
    // The constant is there without any require, so the core module is already open in the new
    // state.
    EXPECT_EQ(testsupport::EvalChunk(L, "DialogExitType_Cancel"), "1");
    struct Case {
        const char *module, *type;
    } cases[] = {
        {"machine_status_svc", "function"},
        {"contacts_database_svc", "function"},
        {"call_log_database_svc", "function"},
        {"weather_svc", "function"},
        {"audio_manager_svc", "function"},
        {"camera_album_svc", "function"},
        {"io_svc", "function"},
        {"launcher_svc", "function"},
        {"ambrel_svc", "function"},
        {"dravik_bootstrap_svc", "function"},
        {"RSSReader_svc", "function"},
        {"favorites_svc", "function"},
        {"cril_svc", "function"},
        {"Pentara_manager_svc", "function"},
        // A name no service has is no module.
        {"no_such_svc", "nil"},
    };
    // Looks only at the type of the preload entry, so no service module is opened here.
    for (const Case &c : cases)
        EXPECT_EQ(testsupport::EvalChunk(L, std::string("type(package.preload.") + c.module + ")"), c.type)
            << c.module;
    platform::script::Close(L);
    Trelin::ScriptStates::Use(before);
}

} // namespace
