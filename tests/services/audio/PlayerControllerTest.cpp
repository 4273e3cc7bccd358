// The home page's remote control: its commands and the engine values it shows.
#include <gtest/gtest.h>

#include "EngineKeyFixture.h"
#include "services/audio/PlayerController.h"
#include "tests/support/DeviceTestEnvironment.h"

namespace {

using namespace audiotest;
using Qxv::Services::Launcher::PlayerController;

// Checks a PlayerController from both sides of the engine key: commands are called on the
// controller and read back with Engine, while values are written with SetEngine and read through
// the controller's properties. SetUp resets that key so that one test's values do not reach the
// next, and the dispatcher lets a test wait for change callbacks.
class PlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEngineKey();
        ASSERT_TRUE(ui.IsRegistered());
    }
    TestUiDispatcher ui;
};

TEST_F(PlayerControllerTest, CommandsCarryTheControllersOwnSequence)
{
    PlayerController controller;
    EXPECT_EQ(1, controller.Play());
    EXPECT_EQ(1u, Engine(u"command"));
    EXPECT_EQ(1, controller.Play());
    // The high 16 bits count the commands sent and the low 16 hold the code: 65537 is (1 << 16) |
    // 1. A repeated Play therefore still changes the stored value.
    EXPECT_EQ(65537u, Engine(u"command"));
    EXPECT_EQ(1, controller.Pause());
    EXPECT_EQ((2u << 16) | 3u, Engine(u"command"));
    EXPECT_TRUE(controller.LoadAllSongs());
    EXPECT_EQ((3u << 16) | 2u, Engine(u"command"));
}

TEST_F(PlayerControllerTest, TimesAndAvailability)
{
    PlayerController controller;
    SetEngine(u"duration", 200);
    SetEngine(u"position", 75);
    // 200 - 75 leaves 125 seconds, shown as 2:05 with a minus sign.
    EXPECT_EQ(u"-2:05", std::u16string(controller.RemainTime.GetValue().view()));
    EXPECT_EQ(u"3:20", std::u16string(controller.Duration.GetValue().view()));
    SetEngine(u"position", 260);
    EXPECT_EQ(u"", std::u16string(controller.RemainTime.GetValue().view())) << "past the end: no wrapped minutes";

    SetEngine(u"available", 2);
    EXPECT_FALSE(controller.IsNextSong());
    EXPECT_TRUE(controller.IsPrevSong());
    SetEngineText(u"title", u"Caf\u00e9");
    EXPECT_EQ(u"Caf\u00e9", std::u16string(controller.Title.GetValue().view()));
    EXPECT_FALSE(controller.IsAduioEngin());
}

TEST_F(PlayerControllerTest, ValueChangesReachTheUiThread)
{
    PlayerController controller;
    int changes = 0;
    struct Counter {
        int *n;
        void Run() { ++*n; }
    } counter{&changes};
    controller.PlayingIndex.OnValueChanged.Connect(&counter, &Counter::Run);
    SetEngine(u"nowplaying_index", 6);
    // The callback runs while the dispatcher is being run, so the test waits for the count.
    ASSERT_TRUE(ui.RunUntil([&] { return changes == 1; }));
    EXPECT_EQ(6u, controller.PlayingIndex.GetValue());
}

} // namespace
