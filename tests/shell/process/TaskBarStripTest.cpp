// The desktop's top strip as a user sees it on the running shell: the phone's task
// bar with signal, clock and battery, following the emulated device when
// trelin-device changes it from outside.
#include "tests/shell/process/FixtureContent.h"
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using shelltest::Picture;
using shelltest::Rgb;
using shelltest::ShellProcess;

// Pixels of the strip's columns [left, right) that differ between two pictures.
int Differences(const Picture &a, const Picture &b, int left, int right)
{
    int count = 0;
    for (int y = 0; y < 52; ++y)
        for (int x = left; x < right; ++x)
            count += !(a.At(x, y) == b.At(x, y));
    return count;
}

// Pixels of the strip's columns [left, right) that are near white.
int Light(const Picture &picture, int left, int right)
{
    int count = 0;
    for (int y = 0; y < 52; ++y)
        for (int x = left; x < right; ++x)
            count += picture.At(x, y).b > 0xC0 && picture.At(x, y).r > 0xC0;
    return count;
}

TEST(TaskBarStripTest, TheTopStripShowsThePhonesStatusAndFollowsTrelinDevice)
{
    ShellProcess shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    shelltest::WriteFixtureContent(shell.DevicePath(""));
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.WaitForLog("home page loaded")) << shell.Log();

    Picture before = shell.Shot();
    ASSERT_FALSE(before.Empty());
    EXPECT_GT(Light(before, 180, 300), 40) << "the clock";
    EXPECT_GT(Light(before, 10, 60), 40) << "the bundled device's signal";
    EXPECT_GT(Light(before, 340, 470), 40) << "the battery and its level";

    const struct {
        std::vector<std::string> command;
        int left, right;
    } changes[] = {
        {{"battery", "5"}, 340, 470},
        {{"signal", "0"}, 10, 60},
    };
    for (const auto &change : changes) {
        ASSERT_EQ(shell.RunDevice(change.command), 0) << change.command[0];
        // The change crosses to the shell through the registry's watches: shoot until
        // the strip shows it.
        Picture after;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            after = shell.Shot();
            if (!after.Empty() && Differences(before, after, change.left, change.right) > 20)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        EXPECT_GT(Differences(before, after, change.left, change.right), 20) << change.command[0] << "\n" << shell.Log();
        before = after;
    }
    EXPECT_TRUE(shell.Running());
}

} // namespace
