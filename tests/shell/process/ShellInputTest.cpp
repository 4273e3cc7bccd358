// What a person does with the running shell, through the X server: taps after a
// single jump of the pointer (a finger landing) reach the page or the softkey strip
// where they are made, drags reach the page step by step, the wheel and the keys
// reach their handlers, and a page's softkeys go with it. Judged by the shell's log
// (the fixture's scripts trace what they get) and the strip's pixels.
#include "tests/shell/process/FixtureContent.h"
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using shelltest::Near;
using shelltest::Rgb;
using shelltest::CheckedShell;

namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};

// The home page traces where the engine sees presses, releases and moves (page
// coordinates), the wheel of the navigation hardware, keys, and both softkeys.
const std::u16string kHomeScript = uR"(
local function at() return Mouse.x .. "," .. Mouse.y end
homeBack.onPress:connect(function(sprite, handled) trace("seen page pressed at " .. at()) end)
Mouse.onDown:connect(function() trace("seen down " .. at()) end)
Mouse.onUp:connect(function() trace("seen up " .. at()) end)
Mouse.onMove:connect(function() trace("seen move " .. at()) end)
Keyboard.onKeyDown:connect(function(key) trace("seen key " .. key.Code .. " " .. (key.Char:match("^%w$") or "-")) end)
_application.Navigator:SetMode(NavigatorMode_Wheel)
_application.Navigator.OnWheel:connect(function(e) trace("seen wheel " .. e.direction .. " " .. e.totalMovement) end)
_application:SetLeftSoftkey(Softkey("Left", function() trace("seen left softkey") end))
_application:SetRightSoftkey(Softkey("Right", function() trace("seen right softkey") end))
trace("home page loaded")
)";

class ShellInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
    }

    void Start(const shelltest::FixtureScripts &scripts)
    {
        shelltest::WriteFixtureContent(shell.DevicePath(""), scripts);
        ASSERT_TRUE(shell.Start());
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://Home.page", 0));
        ASSERT_TRUE(shell.WaitForPixel(shelltest::kPageX, shelltest::kPageY, kRed)) << shell.Log();
    }


    // What the scripts traced as "seen <word>..." since `from`, without "seen ".
    std::vector<std::string> Traced(const std::string &word, std::size_t from) const
    {
        std::vector<std::string> lines;
        const std::string log = shell.Log().substr(from);
        const std::regex pattern("seen (" + word + "[^\\r\\n]*)");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), pattern); it != std::sregex_iterator(); ++it)
            lines.push_back((*it)[1].str());
        return lines;
    }

    int Screen(const std::vector<std::string> &arguments) { return shell.RunScreen(arguments); }

    // Light pixels of a softkey label in the strip half (0 left, 1 right).
    static bool LabelShown(const shelltest::Picture &picture, int side)
    {
        for (int y = 640 - 52 + 8; y < 640 - 8; ++y)
            for (int x = side * 240 + 10; x < side * 240 + 230; ++x) {
                const Rgb p = picture.At(x, y);
                if (p.r > 0xC0 && p.g > 0xC0 && p.b > 0xC0)
                    return true;
            }
        return false;
    }
    bool WaitForLabel(int side, bool shown)
    {
        return shell.WaitForShot([&](const shelltest::Picture &picture) { return LabelShown(picture, side) == shown; });
    }

    CheckedShell shell;
};

TEST_F(ShellInputTest, ATapAfterOneJumpLandsWhereItIsMade)
{
    Start({kHomeScript, {}, {}});
    // Page, strip, page, strip, page: each tap is one jump, a press and a release, as
    // a finger's. The press must not land where the pointer was before the jump.
    const struct {
        int x, y;
        const char *expected;
    } taps[] = {
        {100, 100, "seen page pressed at 100,48"},
        {60, 614, "seen left softkey"},
        {200, 300, "seen page pressed at 200,248"},
        {420, 614, "seen right softkey"},
        {60, 600, "seen left softkey"},
        {20, 580, "seen page pressed at 20,528"},
    };
    for (const auto &tap : taps) {
        SCOPED_TRACE(tap.expected);
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(Screen({"click", std::to_string(tap.x), std::to_string(tap.y)}), 0);
        ASSERT_TRUE(shell.Logs(tap.expected, from));
        const bool onStrip = tap.y >= 640 - 52;
        if (onStrip) {
            EXPECT_TRUE(Traced("down", from).empty()) << "the page saw a tap on the strip";
            EXPECT_EQ(Traced("left softkey|right softkey", from).size(), 1u);
            continue;
        }
        const std::string at = std::to_string(tap.x) + "," + std::to_string(tap.y - shelltest::kPageTop);
        EXPECT_TRUE(shell.Logs("seen up " + at, from));
        EXPECT_EQ(Traced("down", from), std::vector<std::string>{"down " + at});
        EXPECT_EQ(Traced("page pressed at", from).size(), 1u);
        EXPECT_TRUE(Traced("left softkey|right softkey", from).empty());
    }
}

TEST_F(ShellInputTest, ADragReachesThePageStepByStep)
{
    Start({kHomeScript, {}, {}});
    const std::size_t from = shell.LogSize();
    // Down the page in ten steps: the engine sees the press where the drag began,
    // motion in between (however much of it the shell folds together) and the
    // release where it ended.
    ASSERT_EQ(Screen({"drag", "100", "150", "100", "450", "10", "30"}), 0);
    ASSERT_TRUE(shell.Logs("seen up 100,398", from));
    EXPECT_EQ(Traced("down", from), std::vector<std::string>{"down 100,98"});
    const std::vector<std::string> moves = Traced("move", from);
    std::vector<int> between;
    for (const std::string &move : moves) {
        const int y = std::stoi(move.substr(move.find(',') + 1));
        if (y > 98 && y < 398)
            between.push_back(y);
    }
    ASSERT_FALSE(between.empty()) << "no motion between the press and the release:\n" << shell.Log().substr(from);
    for (size_t i = 1; i < between.size(); ++i)
        EXPECT_LT(between[i - 1], between[i]) << "the steps arrive in order";
    EXPECT_TRUE(Traced("page pressed at", from).size() == 1u);
}

TEST_F(ShellInputTest, TheWheelAndKeysReachTheirHandlers)
{
    Start({kHomeScript, {}, {}});
    std::size_t from = shell.LogSize();
    // Two notches towards the user turn the wheel counter-clockwise, one away clockwise.
    ASSERT_EQ(Screen({"wheel", "240", "300", "2"}), 0);
    ASSERT_EQ(Screen({"wheel", "240", "300", "-1"}), 0);
    ASSERT_TRUE(shell.Logs("seen wheel 0 1", from));
    EXPECT_EQ(Traced("wheel", from), (std::vector<std::string>{"wheel 1 -1", "wheel 1 -1", "wheel 0 1"}));

    from = shell.LogSize();
    for (const char *key : {"Return", "q", "Shift_L+k", "k", "Shift_R+a", "F2"})
        ASSERT_EQ(Screen({"key", key}), 0) << key;
    ASSERT_TRUE(shell.Logs("seen right softkey", from));
    // A letter's code is its key's, the upper-case letter's; its character is
    // the one typed, in either case. Shift itself types nothing.
    EXPECT_EQ(Traced("key", from),
              (std::vector<std::string>{"key 13 -", "key 81 q", "key 75 K", "key 75 k", "key 65 A"}));
}

TEST_F(ShellInputTest, ACharacterIsToldFromAKeyByItsMessage)
{
    // Traces each key's code and its whole character.
    const std::u16string script = uR"(
Keyboard.onKeyDown:connect(function(key) trace("seen key " .. key.Code .. " [" .. key.Char .. "]") end)
_application:SetRightSoftkey(Softkey("Right", function() trace("seen right softkey") end))
trace("home page loaded")
)";
    Start({script, {}, {}});
    // '%', '&', ''' and '(' share their numbers with the arrows, '[' with the Home
    // key: typed, each arrives as its character under no key code; an arrow key
    // arrives under its code and types nothing.
    const struct {
        const char *key;
        const char *seen;
    } cases[] = {
        {"Shift_L+percent", "key 0 [%]"}, {"Shift_L+ampersand", "key 0 [&]"}, {"apostrophe", "key 0 [']"},
        {"Shift_L+parenleft", "key 0 [(]"}, {"bracketleft", "key 0 [[]"}, {"a", "key 65 [a]"},
        {"Left", "key 37 []"}, {"Up", "key 38 []"}, {"Right", "key 39 []"}, {"Down", "key 40 []"},
    };
    const std::size_t from = shell.LogSize();
    std::vector<std::string> expected;
    for (const auto &c : cases) {
        ASSERT_EQ(Screen({"key", c.key}), 0) << c.key;
        expected.push_back(c.seen);
    }
    ASSERT_EQ(Screen({"key", "F2"}), 0);
    ASSERT_TRUE(shell.Logs("seen right softkey", from));
    EXPECT_EQ(Traced("key", from), expected);
}

TEST_F(ShellInputTest, SoftkeysGoWithTheirPage)
{
    // The second page sets only its left softkey; the home page's right one must not
    // stay behind on it (its function would run nothing, or the home page's code).
    const std::u16string second = uR"(
_application:SetLeftSoftkey(Softkey("Next", function() trace("seen second softkey") end))
trace("second page loaded")
)";
    Start({kHomeScript, second, {}});
    ASSERT_TRUE(WaitForLabel(0, true));
    ASSERT_TRUE(WaitForLabel(1, true));

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://Second.page"}), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://Second.page", from));
    ASSERT_TRUE(shell.WaitForPixel(shelltest::kPageX, shelltest::kPageY, kGreen)) << shell.Log();
    EXPECT_TRUE(WaitForLabel(1, false)) << "the home page's right label went with it";
    EXPECT_TRUE(LabelShown(shell.Shot(), 0)) << "the second page's own label";
    ASSERT_EQ(Screen({"click", "420", "614"}), 0);
    ASSERT_EQ(Screen({"click", "60", "614"}), 0);
    ASSERT_TRUE(shell.Logs("seen second softkey", from));
    EXPECT_TRUE(Traced("right softkey|left softkey", from).empty());

    // Back home: the home page sets both again.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--back"}), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://Home.page", from));
    EXPECT_TRUE(WaitForLabel(1, true));
    ASSERT_EQ(Screen({"key", "F2"}), 0);
    EXPECT_TRUE(shell.Logs("seen right softkey", from));
}

} // namespace
