// Leaving Trelin under the phone's home screen, as a person does it on the bundled
// content: Ask (F2) on the shell's home page, then OK (F1) on "Leave Trelin?". The
// home screen comes to the front whole, its item showing and nothing of the shell;
// a tap on the item brings the shell back whole, its strips and page as they were,
// and taking keys again. Judged by pictures of the display and the shell's log.
#include "tests/today/HomeScreenProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace leavingtrelin {

using shelltest::Picture;
using shelltest::ShellProcess;
using std::chrono::seconds;

// Rows of the desktop: the page area between the two strips, the softkey strip.
constexpr int kPageTop = 52;
constexpr int kStripTop = 588;
constexpr int kHeight = 640;
// The tiles of the shell's home page (People, Calls, Display, Sounds): nothing
// there changes while the page rests, unlike the clock above them.
constexpr int kTilesTop = kPageTop + 328;
constexpr int kTilesBottom = kPageTop + 524;
// The item's logo on the home screen: a square of 185 at (138, 170).
constexpr int kLogoLeft = 138, kLogoTop = 170, kLogoSide = 185;

// Pixels of rows [top, bottom) that differ between two pictures.
int Differences(const Picture &a, const Picture &b, int top, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 480; ++x)
            count += !(a.At(x, y) == b.At(x, y));
    return count;
}

// The logo shows in its own colours (tools/make-content draws it): its pale ring,
// of radius 76 to 84 around the square's centre, and its disc's blue at the centre.
// Black there (a page of the shell left over it) or the home screen's ground is no logo.
constexpr shelltest::Rgb kLogoRing{200, 220, 255};
constexpr shelltest::Rgb kLogoCentre{46, 121, 199};
// The item copies the logo through 16-bit pixels.
constexpr int kLogoTolerance = 10;
// Of the ring's 4,000 pixels, most.
constexpr int kLogoRingShown = 3000;

int LogoRing(const Picture &picture)
{
    int count = 0;
    for (int y = kLogoTop; y < kLogoTop + kLogoSide; ++y)
        for (int x = kLogoLeft; x < kLogoLeft + kLogoSide; ++x)
            count += shelltest::Near(picture.At(x, y), kLogoRing, kLogoTolerance);
    return count;
}

bool ShowsLogo(const Picture &picture)
{
    return LogoRing(picture) > kLogoRingShown &&
           shelltest::Near(picture.At(kLogoLeft + 92, kLogoTop + 92), kLogoCentre, kLogoTolerance);
}

class LeavingTrelinProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.DisplayReady()) << home.Error();
        home.PrepareDevice();
    }
    void TearDown() override
    {
        for (const int pid : hometest::ShellPids(home))
            kill(pid, SIGKILL);
    }

    // Shoots until the picture passes the test; the last picture either way.
    Picture WaitForPicture(const std::function<bool(const Picture &)> &test, seconds timeout = seconds(30))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        Picture picture;
        do {
            picture = home.Shot();
            if (!picture.Empty() && test(picture))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < end);
        return picture;
    }

    ShellProcess home;
};

TEST_F(LeavingTrelinProcessTest, OkShowsTheHomeScreenAndATapOnItsItemBringsTheShellBackWhole)
{
    ASSERT_TRUE(home.Start());
    ASSERT_TRUE(hometest::WaitForShell(home, 1)) << home.Log();
    ASSERT_TRUE(home.WaitForLog("Navigate in complete: Trelin://home.page", seconds(60))) << home.Log();
    // The shell's home page at rest: two pictures in a row alike where it does not move.
    Picture previous = home.Shot();
    const Picture shell = WaitForPicture([&](const Picture &picture) {
        const bool still = !hometest::HomeOnTop(picture) &&
                           Differences(previous, picture, kTilesTop, kTilesBottom) == 0 &&
                           Differences(previous, picture, kStripTop, kHeight) == 0;
        previous = picture;
        return still;
    });
    ASSERT_FALSE(hometest::HomeOnTop(shell)) << "the shell covers the home screen";

    // Left from home, then again after a visit to another page and back home.
    for (const char *round : {"from home", "after the calls page"}) {
        SCOPED_TRACE(round);
        std::size_t from = home.LogSize();
        ASSERT_EQ(home.RunScreen({"key", "F2"}), 0);
        ASSERT_TRUE(home.WaitForLog("dialog: asks Leave Trelin?", seconds(30), from)) << home.Log().substr(from);
        ASSERT_TRUE(home.WaitForLog("Finished animating dialog in", seconds(30), from)) << home.Log().substr(from);
        ASSERT_EQ(home.RunScreen({"key", "F1"}), 0);
        ASSERT_TRUE(home.WaitForLog("dialog: ok", seconds(30), from)) << home.Log().substr(from);

        // The home screen in front: its own ground and its item's logo, and neither
        // the shell's softkeys nor its page.
        const Picture left =
            WaitForPicture([&](const Picture &picture) { return hometest::HomeOnTop(picture) && ShowsLogo(picture); });
        EXPECT_TRUE(hometest::HomeOnTop(left)) << "the home screen came to the front";
        EXPECT_TRUE(ShowsLogo(left)) << "the item does not show its logo: " << LogoRing(left) << " pixels of its ring";
        EXPECT_GT(Differences(shell, left, kStripTop, kHeight), 200) << "no softkeys of the shell";
        EXPECT_GT(Differences(shell, left, kTilesTop, kTilesBottom), 480 * (kTilesBottom - kTilesTop) / 2)
            << "no page of the shell";
        EXPECT_TRUE(home.WaitForLog("Window visibility status changed: false", seconds(10), from));

        // A tap on the item: the shell comes back whole, as it was.
        from = home.LogSize();
        ASSERT_EQ(home.RunScreen({"click", "240", std::to_string(kLogoTop + kLogoSide / 2)}), 0);
        const Picture back = WaitForPicture([&](const Picture &picture) {
            return !hometest::HomeOnTop(picture) && Differences(shell, picture, kStripTop, kHeight) == 0 &&
                   Differences(shell, picture, kTilesTop, kTilesBottom) == 0;
        });
        ASSERT_FALSE(hometest::HomeOnTop(back)) << "the shell came back to the front";
        EXPECT_EQ(Differences(shell, back, kStripTop, kHeight), 0) << "its softkeys as they were";
        EXPECT_EQ(Differences(shell, back, kTilesTop, kTilesBottom), 0) << "its page as it was";
        EXPECT_TRUE(home.WaitForLog("Window visibility status changed: true", seconds(10), from));

        // And live: its softkey opens the calls page, the Home key brings home back.
        from = home.LogSize();
        ASSERT_EQ(home.RunScreen({"key", "F1"}), 0);
        ASSERT_TRUE(home.WaitForLog("Navigate in complete: Trelin://calls.page?filter=all", seconds(30), from))
            << home.Log().substr(from);
        const Picture calls = WaitForPicture(
            [&](const Picture &picture) { return Differences(shell, picture, kTilesTop, kTilesBottom) > 1000; });
        EXPECT_GT(Differences(shell, calls, kTilesTop, kTilesBottom), 1000) << "the calls page shows";
        from = home.LogSize();
        ASSERT_EQ(home.RunScreen({"key", "Home"}), 0);
        ASSERT_TRUE(home.WaitForLog("Navigate in complete: Trelin://home.page", seconds(30), from))
            << home.Log().substr(from);
        const Picture again = WaitForPicture(
            [&](const Picture &picture) { return Differences(shell, picture, kTilesTop, kTilesBottom) == 0; });
        EXPECT_EQ(Differences(shell, again, kTilesTop, kTilesBottom), 0) << "home shows again";
    }
    EXPECT_EQ(hometest::ShellPids(home).size(), 1u) << "the same shell all along";
}

// Brought back at once, within the moment home takes to see whether the shell
// went behind: the shell did leave, and home says nothing of staying.
TEST_F(LeavingTrelinProcessTest, ATapOnTheItemRightAfterLeavingBringsTheShellBackWithoutANote)
{
    // Home's note line, under its cards.
    constexpr int kNoteTop = kPageTop + 306, kNoteHeight = 22;
    ASSERT_TRUE(home.Start());
    ASSERT_TRUE(hometest::WaitForShell(home, 1)) << home.Log();
    ASSERT_TRUE(home.WaitForLog("Navigate in complete: Trelin://home.page", seconds(60))) << home.Log();
    std::size_t from = home.LogSize();
    ASSERT_EQ(home.RunScreen({"key", "F2"}), 0);
    ASSERT_TRUE(home.WaitForLog("Finished animating dialog in", seconds(30), from)) << home.Log().substr(from);
    ASSERT_EQ(home.RunScreen({"key", "F1"}), 0);
    ASSERT_TRUE(home.WaitForLog("Window visibility status changed: false", seconds(10), from));
    // The item at once: the home screen shows it as soon as the shell is behind.
    ASSERT_EQ(home.RunScreen({"click", "240", std::to_string(kLogoTop + kLogoSide / 2)}), 0);
    ASSERT_TRUE(home.WaitForLog("Window visibility status changed: true", seconds(10), from));
    // Home's look at the leaving, a second after it.
    ASSERT_TRUE(home.WaitForLog("home: left for the phone's home screen", seconds(10), from))
        << home.Log().substr(from);
    EXPECT_EQ(home.Log().find("home: nothing came to the front", from), std::string::npos);
    const Picture back = WaitForPicture([](const Picture &picture) { return !hometest::HomeOnTop(picture); });
    int ink = 0;
    for (int y = kNoteTop; y < kNoteTop + kNoteHeight; ++y)
        for (int x = 20; x < 460; ++x) {
            const shelltest::Rgb c = back.At(x, y);
            ink += c.r > 200 && c.g > 200 && c.b > 200;
        }
    EXPECT_EQ(ink, 0) << "home's note line says something";
}

} // namespace leavingtrelin
