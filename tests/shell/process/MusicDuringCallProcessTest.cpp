// Music and a call as a person meets them, through the X server: music played from
// the home page pauses while a call is on (one another program of the phone
// places, `trelin-device call dial`) and plays again once the far end hangs up;
// music the person paused before the call stays paused after it. Judged by the
// home page's player (its button reads Pause while the music plays) and its log.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// Named apart: the process tests share unity batches.
namespace music_during_call_process_test {

using shelltest::Area;
using shelltest::CheckedShell;

// Home's player button, page pixels.
constexpr int kPlayX = 390 + 18, kPlayY = 152 + 20;
const Area kPlayButton{390, 152, 42, 40};
constexpr std::chrono::seconds kLogTimeout{40};

class MusicDuringCallProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        ASSERT_TRUE(shell.InstallBuiltPrograms());
        ASSERT_TRUE(shell.StartAtHome({}, kLogTimeout));
    }

    // Home's Play: the music plays, and the button says Pause.
    void Play()
    {
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kPlayX, kPlayY), 0);
        ASSERT_TRUE(shell.Logs("home: player 4 ", from, kLogTimeout)) << "the music does not play";
    }

    ::testing::AssertionResult Device(const std::vector<std::string> &arguments)
    {
        if (shell.RunDevice(arguments) != 0)
            return ::testing::AssertionFailure() << shell.InstanceLog();
        return ::testing::AssertionSuccess();
    }

    CheckedShell shell;
};

TEST_F(MusicDuringCallProcessTest, MusicPausesWhileACallIsOnAndPlaysAgainAfterIt)
{
    Play();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<int> playing = shell.Settled(kPlayButton);

    std::size_t from = shell.LogSize();
    ASSERT_TRUE(Device({"call", "dial", "5550142", "Tom Baker"}));
    ASSERT_TRUE(shell.Logs("home: player 5 ", from, kLogTimeout)) << "the music plays on through the call";
    EXPECT_TRUE(shell.Changes(kPlayButton, playing)) << "the button still says Pause";

    from = shell.LogSize();
    ASSERT_TRUE(Device({"call", "end"}));
    ASSERT_TRUE(shell.Logs("home: player 4 ", from, kLogTimeout)) << "the music does not play again after the call";
    EXPECT_TRUE(shell.LooksLike(kPlayButton, playing)) << "the button does not say Pause again";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(MusicDuringCallProcessTest, MusicPausedBeforeTheCallStaysPausedAfterIt)
{
    Play();
    ASSERT_FALSE(HasFatalFailure());
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kPlayX, kPlayY), 0);
    ASSERT_TRUE(shell.Logs("home: player 5 ", from, kLogTimeout)) << "paused";

    ASSERT_TRUE(Device({"call", "dial", "5550142"}));
    from = shell.LogSize();
    ASSERT_TRUE(Device({"call", "end"}));
    // The call is gone from home, and the music did not start by itself.
    ASSERT_TRUE(shell.Logs("home: call ended", from, kLogTimeout));
    const std::vector<int> after = shell.Settled(kPlayButton);
    EXPECT_EQ(shell.Log().find("home: player 4 ", from), std::string::npos) << "the music the person paused plays";
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kPlayX, kPlayY), 0);
    ASSERT_TRUE(shell.Logs("home: player 4 ", from, kLogTimeout)) << "the music does not play when asked";
    // Judged once the frame after the tap is drawn: a picture taken before it
    // still shows the paused button.
    EXPECT_TRUE(shell.Changes(kPlayButton, after)) << "the button reads the same playing as paused";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace music_during_call_process_test
