// The bundled display page as a user meets it: Back is the left softkey as on
// every page; the right one opens the phone's clock settings when this phone has
// them and is Home when it has not. Settings that go away after the page showed
// leave the page in front and running; it says so in words and offers Home in
// their place. The page offers no choice it cannot make: below the date there
// is nothing drawn to tap.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using shelltest::Area;
using shelltest::CheckedShell;
using shelltest::Picture;

// Where the page says what went wrong.
constexpr Area kStatus{20, 440, 440, 80};
// Between the date and the status: the page's ground and nothing else.
constexpr Area kBelowTheDate{20, 170, 440, 260};
constexpr shelltest::Rgb kGround{246, 240, 230};
// The status line's text.
constexpr shelltest::Rgb kSaidRed{214, 64, 56};
// The softkey strip's two labels, in page pixels (the strip lies under the page).
constexpr Area kLeftLabel{0, 540, 240, 44};
constexpr Area kRightLabel{240, 540, 240, 44};
constexpr int kLeftSoftkeyX = 60, kRightSoftkeyX = 420;

class DisplayPageProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
    }

    // From home, as a person comes: the Display tile.
    void OpenFromHome()
    {
        ASSERT_TRUE(shell.StartAtHome());
        ASSERT_TRUE(shell.TapTo(127, 478, "Trelin://settings\\display.page"));
        ASSERT_TRUE(shell.Logs("display: time ", 0));
    }

    // The softkey labels of the sounds page, the page beside it, as the eye sees
    // them: Back and Home. Leaves the shell at home.
    void SoundsSoftkeys(std::vector<int> &left, std::vector<int> &right)
    {
        ASSERT_TRUE(shell.TapTo(353, 478, "Trelin://settings\\sounds.page"));
        left = shell.Settled(kLeftLabel);
        right = shell.Settled(kRightLabel);
        ASSERT_FALSE(left.empty() || right.empty());
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
        ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    }

    CheckedShell shell;
};

TEST_F(DisplayPageProcessTest, BackIsTheLeftSoftkeyAsOnEveryPage)
{
    // With clock settings on the phone, so that the right softkey is the page's own.
    std::ofstream(shell.DevicePath("Windows/programs.txt"), std::ios::app) << "ctlpnl.exe\t/bin/true\n";
    ASSERT_TRUE(shell.StartAtHome());
    std::vector<int> back, home;
    SoundsSoftkeys(back, home);
    ASSERT_TRUE(shell.TapTo(127, 478, "Trelin://settings\\display.page"));
    // The left label reads as the sounds page's Back; the right one is not Home.
    EXPECT_TRUE(shell.LooksLike(kLeftLabel, back)) << shell.Log();
    EXPECT_NE(shell.Settled(kRightLabel), home);

    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    EXPECT_TRUE(shell.Shown("Trelin://home.page", from));
    EXPECT_EQ(shell.Log().find("clock: open", from), std::string::npos) << shell.Log();
}

// The phone's clock set a day on at the same minute: the date shown follows,
// though the time reads the same.
TEST_F(DisplayPageProcessTest, TheDateFollowsTheClockSetADayOn)
{
    OpenFromHome();
    constexpr Area kDate{20, 128, 440, 32};
    const std::vector<int> today = shell.Settled(kDate);
    ASSERT_FALSE(today.empty());
    // Early in a minute, so that the time shown stays the same while the date is
    // looked at (a new minute would redraw the date anyway).
    std::tm local{};
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &local);
    if (local.tm_sec >= 40)
        std::this_thread::sleep_for(std::chrono::seconds(61 - local.tm_sec));
    const std::time_t tomorrow = std::time(nullptr) + 24 * 60 * 60;
    localtime_r(&tomorrow, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"clock", "set", text}), 0) << shell.InstanceLog();
    EXPECT_TRUE(shell.Changes(kDate, today, std::chrono::seconds(10))) << "the date stays as it was";
    EXPECT_TRUE(shell.Logs("display: time ", from)) << shell.Log().substr(from);
}

TEST_F(DisplayPageProcessTest, ThePageOffersNoChoiceBelowTheDate)
{
    OpenFromHome();
    // Judged on the page at rest: its navigation ends a moment before its frame shows.
    ASSERT_FALSE(shell.Settled(kBelowTheDate).empty());
    const Picture picture = shell.Shot();
    ASSERT_FALSE(picture.Empty());
    const int all = kBelowTheDate.width * kBelowTheDate.height;
    EXPECT_EQ(shelltest::CountNear(picture, kBelowTheDate, kGround, 6), all) << "something is drawn there";
}

// A phone without clock settings is offered none: the right softkey reads Home
// from the first frame and goes home, and nothing is tried or said.
TEST_F(DisplayPageProcessTest, WithoutClockSettingsTheRightSoftkeyIsHome)
{
    ASSERT_TRUE(shell.StartAtHome());
    std::vector<int> back, home;
    SoundsSoftkeys(back, home);
    ASSERT_TRUE(shell.TapTo(127, 478, "Trelin://settings\\display.page"));
    EXPECT_TRUE(shell.LooksLike(kRightLabel, home)) << shell.Log();
    EXPECT_TRUE(shell.LooksLike(kLeftLabel, back)) << shell.Log();
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0);
    EXPECT_TRUE(shell.Shown("Trelin://home.page", from));
    EXPECT_EQ(shell.Log().find("clock: open"), std::string::npos) << shell.Log();
    EXPECT_EQ(shell.Log().find("There are no clock settings"), std::string::npos) << shell.Log();
    EXPECT_EQ(shell.CountInLog("program not found: ctlpnl.exe"), 0u) << shell.Log();
}

TEST_F(DisplayPageProcessTest, ClockSettingsThatWentAwayAreSaidInWordsAndGiveWayToHome)
{
    const std::string table = shell.DevicePath("Windows/programs.txt");
    std::string bundled;
    {
        std::ifstream in(table);
        bundled.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream(table, std::ios::app) << "ctlpnl.exe\t/bin/true\n";
    ASSERT_TRUE(shell.StartAtHome());
    std::vector<int> back, home;
    SoundsSoftkeys(back, home);
    ASSERT_TRUE(shell.TapTo(127, 478, "Trelin://settings\\display.page"));
    const std::vector<int> quiet = shell.Settled(kStatus);
    // Offered while they were there; gone before the tap.
    EXPECT_NE(shell.Settled(kRightLabel), home) << shell.Log();
    std::ofstream(table, std::ios::trunc) << bundled;
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0);
    EXPECT_TRUE(shell.Logs("clock: could not open the clock settings: program not found: ctlpnl.exe", from));
    // The page says so in a person's words, not the program's name.
    EXPECT_TRUE(shell.Logs("display: says There are no clock settings on this phone", from));
    EXPECT_TRUE(shell.Changes(kStatus, quiet, std::chrono::seconds(10)));
    // In the page's red for what cannot be done, not merely some change.
    EXPECT_TRUE(shell.ShowsColour(kStatus, kSaidRed, 12, std::chrono::seconds(10))) << "the words are not drawn";
    // It was not sent away; the softkey that cannot work is Home now, and goes home.
    EXPECT_EQ(shell.CountInLog("clock: away to"), 0u) << shell.Log();
    EXPECT_TRUE(shell.LooksLike(kRightLabel, home)) << shell.Log();
    EXPECT_TRUE(shell.LooksLike(kLeftLabel, back)) << shell.Log();
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0);
    EXPECT_TRUE(shell.Shown("Trelin://home.page", from));
    EXPECT_EQ(shell.Log().find("clock: open", from), std::string::npos) << shell.Log();
}

TEST_F(DisplayPageProcessTest, ClockSettingsThatAreThereOpenAndSendThePageAside)
{
    std::ofstream(shell.DevicePath("Windows/programs.txt"), std::ios::app) << "ctlpnl.exe\t/bin/true\n";
    OpenFromHome();
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Key("F2"), 0);
    EXPECT_TRUE(shell.Logs("clock: away to 1", from));
    EXPECT_EQ(shell.CountInLog("clock: could not open"), 0u) << shell.Log();
}

} // namespace
