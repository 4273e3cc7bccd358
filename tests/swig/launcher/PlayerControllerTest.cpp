// The home page's player controller from Lua ("launcher_svc"): transport
// commands with their sequence numbers and "BOOL" results, the engine's values
// as live registry values with their texts and change events, and the errors
// scripts see.
#include <gtest/gtest.h>

#include <string>

#include "foundation/LuaStateRecord.h"
#include "platform/registry/RegistryApi.h"
#include "services/audio/EngineChannel.h"
#include "tests/services/audio/EngineKeyFixture.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"

namespace {

using namespace audiotest;

class PlayerControllerTest : public ::testing::Test {
protected:
    PlayerControllerTest()
    {
        // The controller's values post to the UI dispatcher registered when they change.
        EXPECT_TRUE(ui.IsRegistered());
        ResetEngineKey();
        record.state = s.L;
        lua_setawesomedata(s.L, &record);
        EXPECT_EQ(s.Require("launcher_svc"), "");
        EXPECT_EQ(s.Run("controller = PlayerController_Instance()"), "");
    }

    std::string Eval(const std::string &expression) { return s.Eval(expression); }

    TestUiDispatcher ui;
    testsupport::CoreScriptState s;
    lodrin::LuaStateRecord record;
};

TEST_F(PlayerControllerTest, TransportCommandsCarryTheirSequence)
{
    EXPECT_EQ(Eval("swig_type(controller:Play())"), "BOOL *");
    const std::uint32_t first = Engine(u"command");
    EXPECT_EQ(1u, first & 0xFFFF);
    EXPECT_EQ(Eval("type(controller:Play())"), "userdata");
    EXPECT_EQ(first + 0x10000u, Engine(u"command"));

    const std::pair<const char *, std::uint32_t> cases[] = {
        {"controller:Pause()", 3}, {"controller:PlayNextSong()", 5}, {"controller:PlayPreviousSong()", 7},
        {"controller:LoadAllSongs()", 2}};
    for (const auto &c : cases) {
        EXPECT_EQ(s.Run(c.first), "") << c.first;
        EXPECT_EQ(c.second, Engine(u"command") & 0xFFFF) << c.first;
    }
    EXPECT_EQ(Eval("controller:LoadAllSongs()"), "true");
}

TEST_F(PlayerControllerTest, EngineValuesReadLiveWithTheirTexts)
{
    SetEngine(u"duration", 200);
    SetEngine(u"position", 75);
    SetEngineText(u"title", u"Grüße");
    SetEngine(u"available", 2);
    SetEngine(u"status", 4);
    const std::pair<const char *, const char *> cases[] = {
        {"controller.RemainTime.Value", "-2:05"},
        {"controller.Duration:GetValue()", "3:20"},
        {"controller.Title.Value", "Grüße"},
        {"controller.ArtistName.Exists", "false"},
        {"controller.Status.Value", "4"},
        {"controller:IsNextSong()", "false"},
        {"controller:IsPrevSong()", "true"},
        {"controller:IsAduioEngin()", "false"},
        {"swig_type(controller.PlayingIndex)", "Trelin::Services::RegistryValue<unsigned int > *"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Eval(c.first), c.second) << c.first;

    // Past the end of the song the remaining time is empty, not a wrapped number.
    SetEngine(u"position", 201);
    EXPECT_EQ(Eval("controller.RemainTime.Value"), "");
}

TEST_F(PlayerControllerTest, ValueChangesReachScriptHandlers)
{
    ASSERT_EQ(s.Run("handler = function() seen = controller.PlayingIndex.Value end; controller.PlayingIndex.OnValueChanged:connect(handler)"), "");
    SetEngine(u"nowplaying_index", 6);
    const bool seen = ui.RunUntil([&] { return Eval("seen") == "6"; });
    // The controller outlives this state: its handler goes with it.
    EXPECT_EQ(s.Run("controller.PlayingIndex.OnValueChanged:disconnect(handler)"), "");
    EXPECT_TRUE(seen);
}

TEST_F(PlayerControllerTest, ScriptErrors)
{
    const std::pair<const char *, const char *> cases[] = {
        {"controller.Title = 'x'", "This variable is immutable"},
        {"controller.Status = 1", "This variable is immutable"},
        {"controller.Play(nil)", "Invalid argument 1"},
        {"controller.IsNextSong(controller.Title)", "Invalid argument 1"},
    };
    for (const auto &c : cases)
        EXPECT_NE(s.Run(c.first).find(c.second), std::string::npos) << c.first << ": " << s.Run(c.first);
}

} // namespace
