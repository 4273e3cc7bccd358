// A dialog of the running shell is modal: while it shows, a tap outside it reaches
// nothing under it, a tap on it reaches the dialog, and once it is gone the page
// takes taps again. Driven through the X server, judged by the log and the pixels.
#include "tests/shell/process/FixtureContent.h"
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <string>

using shelltest::Rgb;
using shelltest::ShellProcess;

namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// The right softkey shows the dialog or, while it is up, cancels it; the page's
// sprite and the dialog's trace their presses. The page listens to every key, as
// a page with a text box or a search by letters does; the dialog's sprite has
// the focus and traces the keys it is given.
const std::u16string kHomeScript = uR"(
Keyboard.onKeyDown:connect(function(key) trace("page key " .. key.Code) end)
homeBack.onPress:connect(function(sprite, handled) trace("page pressed") end)
homeBack.onRelease:connect(function(sprite, handled) trace("page released") end)
_application:SetRightSoftkey(Softkey("Ask", function()
    local dialogs = _application:GetDialogManager()
    if dialogs:CurrentlyShowingDialog() then
        trace("dialog cancelled")
        dialogs:CancelCurrentRequests()
    else
        trace("dialog asked")
        dialogs:GetDialog(URL("Ask.dialog")):Show()
    end
end))
trace("home page loaded")
)";

const std::u16string kDialogScript = uR"(
askBack.onPress:connect(function(sprite, handled) trace("dialog pressed") handled:set(true) end)
askBack.Focusable = true
askBack.onKeyDown:connect(function(sprite, key, handled) trace("dialog key " .. key.Code) handled:set(true) end)
askBack:Focus()
trace("dialog loaded")
)";

class ShellDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        shelltest::WriteFixtureContent(shell.DevicePath(""), shelltest::FixtureScripts{kHomeScript, {}, kDialogScript});
        ASSERT_TRUE(shell.Start());
        ASSERT_TRUE(shell.WaitForLog("Navigate in complete: Trelin://Home.page")) << shell.Log();
        ASSERT_TRUE(shell.WaitForPixel(shelltest::kPageX, shelltest::kPageY, kRed)) << shell.Log();
    }

    int Click(int x, int y) { return shell.RunScreen({"click", std::to_string(x), std::to_string(y)}); }
    std::size_t Count(const std::string &text, std::size_t from) const
    {
        const std::string log = shell.Log().substr(from);
        std::size_t count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    ShellProcess shell;
};

TEST_F(ShellDialogTest, ATapOutsideADialogReachesNothingUnderIt)
{
    // Outside the dialog (desktop 140..340 x 252..352), inside it, and far from it.
    constexpr int kOutsideX = 60, kOutsideY = 150;
    constexpr int kInsideX = 240, kInsideY = 300;

    std::size_t from = shell.LogSize();
    ASSERT_EQ(Click(kOutsideX, kOutsideY), 0);
    ASSERT_TRUE(shell.WaitForLog("page released", std::chrono::seconds(30), from)) << shell.Log();

    ASSERT_EQ(shell.RunScreen({"key", "F2"}), 0);
    ASSERT_TRUE(shell.WaitForLog("dialog loaded")) << shell.Log();
    ASSERT_TRUE(shell.WaitForPixel(shelltest::kDialogX, shelltest::kDialogY, kBlue)) << shell.Log();
    ASSERT_TRUE(shell.WaitForLog("Finished animating dialog in")) << shell.Log();

    from = shell.LogSize();
    ASSERT_EQ(Click(kOutsideX, kOutsideY), 0);
    ASSERT_EQ(Click(420, 150), 0);
    ASSERT_EQ(Click(kInsideX, kInsideY), 0);
    // Taps are taken in order: once the dialog has its tap, the two before it were seen.
    ASSERT_TRUE(shell.WaitForLog("dialog pressed", std::chrono::seconds(30), from)) << shell.Log();
    EXPECT_EQ(Count("dialog pressed", from), 1u);
    EXPECT_EQ(Count("page pressed", from), 0u) << "a tap outside the dialog reached the page:\n"
                                                << shell.Log().substr(from);
    EXPECT_EQ(Count("page released", from), 0u);
    EXPECT_TRUE(shelltest::Near(shell.Shot().At(shelltest::kPageX, shelltest::kPageY), kRed)) << "the page stays beneath";

    // Cancelled with the right softkey: gone, and the page takes taps again.
    from = shell.LogSize();
    ASSERT_EQ(Click(420, 614), 0);
    ASSERT_TRUE(shell.WaitForLog("Cleaning up a dialog", std::chrono::seconds(30), from)) << shell.Log();
    ASSERT_TRUE(shell.WaitForPixel(shelltest::kDialogX, shelltest::kDialogY, kRed)) << shell.Log();
    ASSERT_EQ(Click(kInsideX, kInsideY), 0);
    ASSERT_TRUE(shell.WaitForLog("page released", std::chrono::seconds(30), from)) << shell.Log();
    EXPECT_EQ(Count("dialog pressed", from), 0u);
}

// The keys go to the dialog on top alone while it shows: a page's own listener
// of every key hears none of them, the dialog's focused control hears each; once
// the dialog has gone the page hears them again.
TEST_F(ShellDialogTest, AKeyPressedUnderADialogGoesToTheDialogAlone)
{
    // A key pressed before the window is active reaches no window.
    ASSERT_TRUE(shell.WaitForLog("Window visibility status changed: true")) << shell.Log();
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"key", "a"}), 0);
    ASSERT_TRUE(shell.WaitForLog("page key 65", std::chrono::seconds(30), from)) << "the page hears keys";

    ASSERT_EQ(shell.RunScreen({"key", "F2"}), 0);
    ASSERT_TRUE(shell.WaitForLog("dialog loaded")) << shell.Log();
    ASSERT_TRUE(shell.WaitForLog("Finished animating dialog in")) << shell.Log();
    from = shell.LogSize();
    for (const char *key : {"a", "Return", "Down"})
        ASSERT_EQ(shell.RunScreen({"key", key}), 0) << key;
    // Keys are taken in order: once the dialog has the last, it had the others.
    ASSERT_TRUE(shell.WaitForLog("dialog key 40", std::chrono::seconds(30), from)) << shell.Log().substr(from);
    EXPECT_EQ(Count("dialog key ", from), 3u) << shell.Log().substr(from);
    EXPECT_EQ(Count("page key ", from), 0u) << "a key under the dialog reached the page:\n" << shell.Log().substr(from);

    from = shell.LogSize();
    ASSERT_EQ(Click(420, 614), 0);
    ASSERT_TRUE(shell.WaitForLog("Cleaning up a dialog", std::chrono::seconds(30), from)) << shell.Log();
    ASSERT_EQ(shell.RunScreen({"key", "b"}), 0);
    ASSERT_TRUE(shell.WaitForLog("page key 66", std::chrono::seconds(30), from)) << "the page hears keys again";
    EXPECT_EQ(Count("dialog key ", from), 0u);
}

} // namespace
