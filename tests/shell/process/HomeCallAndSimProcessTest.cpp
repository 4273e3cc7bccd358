// Home shows the phone as it is: the call that is on, whoever placed it, for as
// long as it is on; and with the SIM out, no operator and no bars, until a SIM
// is back.
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named apart: the process tests share unity batches.
namespace home_call_and_sim_process_test {

using shelltest::Area;
using shelltest::CountNear;
using shelltest::Picture;
using shelltest::Rgb;
using shelltest::ShellAtHomeTest;

// Page pixels of what tools/make-content draws on home: the line of the call
// that is on, in its green; the signal's four bars, white while lit.
constexpr Area kHomeCall{94, 48, 292, 22};
constexpr Rgb kCallOnGreen{120, 232, 150};
constexpr Area kBars{232, 19, 38, 21};
constexpr Rgb kLitBar{255, 255, 255};
constexpr Area kOperatorLine{20, 10, 200, 34};
// The strip above every page: its five signal bars, white while lit (in page
// pixels, the strip lies above the page).
constexpr Area kStripBars{14, 15 - shelltest::kPageTop, 45, 22};

class HomeCallAndSimProcessTest : public ShellAtHomeTest {};

TEST_F(HomeCallAndSimProcessTest, TheCallThatIsOnShowsOnHome)
{
    ASSERT_EQ(CountNear(shell.Shot(), kHomeCall, kCallOnGreen, 20), 0);
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "dial", "+44 20 7946 0000", "Ada Byron"}), 0) << shell.InstanceLog();
    // Named by its number: no contact has it, whatever name the call came with.
    ASSERT_TRUE(shell.Logs("home: call on +44 20 7946 0000\n", from));
    EXPECT_TRUE(shell.ShowsColour(kHomeCall, kCallOnGreen, 20)) << "home shows no call";

    // Away and back home: the call still shows.
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(353, 374, "Trelin://calls.page?filter=all"));
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Home"), 0);
    ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    EXPECT_TRUE(shell.ShowsColour(kHomeCall, kCallOnGreen, 20)) << "home opened again shows no call";

    from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "end"}), 0);
    ASSERT_TRUE(shell.Logs("home: call ended +44 20 7946 0000", from));
    EXPECT_TRUE(shell.WaitForShot([](const Picture &shot) {
        return CountNear(shot, kHomeCall, kCallOnGreen, 20) == 0;
    })) << "the call still shows after it ended";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// Home and the strip above every page say the same of the SIM: without one, no
// bars on either.
TEST_F(HomeCallAndSimProcessTest, WithoutASimHomeShowsNoOperatorAndNoBars)
{
    ASSERT_TRUE(shell.ShowsColour(kBars, kLitBar, 4)) << "no lit bars to begin with";
    ASSERT_TRUE(shell.ShowsColour(kStripBars, kLitBar, 4)) << "no lit bars on the strip to begin with";
    const std::vector<int> withSim = shell.Settled(kOperatorLine);

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"sim", "imsi", "none"}), 0) << shell.InstanceLog();
    ASSERT_TRUE(shell.Logs("(no SIM)", from));
    EXPECT_TRUE(shell.WaitForShot([](const Picture &shot) {
        return CountNear(shot, kBars, kLitBar, 4) == 0 && CountNear(shot, kStripBars, kLitBar, 4) == 0;
    })) << "bars still lit without a SIM, on home or on the strip";
    EXPECT_TRUE(shell.Changes(kOperatorLine, withSim)) << "the operator still shows without a SIM";
    // Another page: the strip above it shows no bars either.
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(353, 374, "Trelin://calls.page?filter=all"));
    shell.Settled(kStripBars);
    EXPECT_EQ(CountNear(shell.Shot(), kStripBars, kLitBar, 4), 0) << "the strip above Calls shows bars without a SIM";

    // A SIM again: the operator and the bars are back, on the strip at once.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"sim", "imsi", "001010123456789"}), 0) << shell.InstanceLog();
    EXPECT_TRUE(shell.ShowsColour(kStripBars, kLitBar, 4)) << "no bars on the strip with the SIM back";
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Home"), 0);
    ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    EXPECT_TRUE(shell.ShowsColour(kBars, kLitBar, 4)) << "no bars with the SIM back";
    EXPECT_TRUE(shell.Shows(kOperatorLine, withSim)) << "the operator does not come back";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace home_call_and_sim_process_test
