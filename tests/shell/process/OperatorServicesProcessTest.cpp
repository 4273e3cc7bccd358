// The operator services page as a new user finds it, through the X server: from
// the home page's Operator entry to the downloads categories with their
// thumbnails, a category opened by a tap, the next thumbnails, the photo uploads'
// state, and the downloads library failing; without the operator's libraries the
// page says the services are not available.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using shelltest::Near;
using shelltest::Rgb;
using shelltest::Area;
using shelltest::CheckedShell;
using shelltest::kPageTop;

// Page pixels of the page's parts (tools/make-content draws them).
constexpr int kOperatorEntryX = 390 + 38, kOperatorEntryY = 108 + 20;
constexpr int kListTop = 104, kRowHeight = 76;
constexpr int kNextX = 20 + 110, kNextY = 342 + 20;
constexpr int kUpdateX = 360 + 50, kUpdateY = 60 + 19;
constexpr Rgb kTeal{0, 124, 118};
constexpr Rgb kWhite{255, 255, 255};

class OperatorServicesProcessTest : public ::testing::Test {
protected:
    // From home, by a tap on the Operator button.
    ::testing::AssertionResult OpenFromHome()
    {
        if (auto home = shell.StartAtHome(); !home)
            return home;
        return shell.TapTo(kOperatorEntryX, kOperatorEntryY, "Trelin://operator.page");
    }

    CheckedShell shell;
};

TEST_F(OperatorServicesProcessTest, CategoriesThumbnailsAndUploadsFromTheOperatorsLibraries)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_EQ(shell.RunDevice({"ambrel", "libraries", OPERATOR_LIBRARY_FOLDER}), 0) << shell.InstanceLog();
    ASSERT_TRUE(OpenFromHome());
    ASSERT_TRUE(shell.Logs("operator: new content true", 0));
    ASSERT_TRUE(shell.Logs("operator: categories 3 first Ring tones", 0));
    ASSERT_TRUE(shell.Logs("operator: row Games Tile Drift", 0));
    ASSERT_TRUE(shell.Logs("operator: upload Harbour.jpg 2", 0));
    ASSERT_TRUE(shell.Logs("operator: upload Dunes.jpg 1", 0));
    // Three rows drawn: each a white bar with the operator's mark at its left.
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(shell.WaitForPixel(24, kPageTop + kListTop + row * kRowHeight + 30, kTeal)) << row;
        EXPECT_TRUE(shell.WaitForPixel(400, kPageTop + kListTop + row * kRowHeight + 60, kWhite)) << row;
    }

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(200, kListTop + kRowHeight + 20), 0);
    ASSERT_TRUE(shell.Logs("operator: launch Games true", from));

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kNextX, kNextY), 0);
    ASSERT_TRUE(shell.Logs("operator: next thumbnails", from));
    ASSERT_TRUE(shell.Logs("operator: row Games Orbit Run", from));

    // The downloads library failing: the categories are gone, nothing crashes.
    ASSERT_EQ(shell.RunDevice({"ambrel", "fail", "downloads", "on"}), 0) << shell.InstanceLog();
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kUpdateX, kUpdateY), 0);
    ASSERT_TRUE(shell.Logs("operator: update false", from));
    ASSERT_TRUE(shell.Logs("operator: categories 0", from));
    EXPECT_TRUE(shell.Running());
}

TEST_F(OperatorServicesProcessTest, TheNoticeKeepsNewDownloadsWhileARowIsMarkedNew)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_EQ(shell.RunDevice({"ambrel", "libraries", OPERATOR_LIBRARY_FOLDER}), 0) << shell.InstanceLog();
    ASSERT_TRUE(OpenFromHome());
    ASSERT_TRUE(shell.Logs("operator: new content true", 0));
    // The first row's thumbnail is a new one: its row says NEW.
    ASSERT_TRUE(shell.Logs("operator: row Ring tones Morning Bells", 0));
    // The notice once nothing is still being drawn there.
    constexpr Area kNotice{20, 62, 320, 34};
    const std::vector<int> waiting = shell.Settled(kNotice);

    // Update takes the library's notice (it tells of new content once); the rows
    // still marked NEW keep the page's notice as it was.
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kUpdateX, kUpdateY), 0);
    ASSERT_TRUE(shell.Logs("operator: update true", from));
    ASSERT_TRUE(shell.Logs("operator: new content false", from));
    ASSERT_TRUE(shell.Logs("operator: row Ring tones Morning Bells", from));
    EXPECT_TRUE(shell.Settled(kNotice) == waiting) << "the notice changed beside a row marked NEW";
}

TEST_F(OperatorServicesProcessTest, WithoutTheOperatorsLibrariesThePageSaysSo)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(OpenFromHome());
    ASSERT_TRUE(shell.Logs("operator: categories 0", 0));
    ASSERT_TRUE(shell.Logs("operator: upload Harbour.jpg -1", 0));
    ASSERT_TRUE(shell.Logs("operator: page script ran", 0));
    // No rows: the page's ground shows where the first would be.
    const shelltest::Picture picture = shell.Shot();
    EXPECT_FALSE(Near(picture.At(24, kPageTop + kListTop + 30), kTeal, 24));
    EXPECT_TRUE(shell.Running());
}

} // namespace
