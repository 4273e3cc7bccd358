/*
 * Tests how windows map to native windows and client sizes, how an orientation change is stored
 * and announced by window messages, how the rasteriser's thread count gets into the environment,
 * and how driver escapes are recorded. The window tests share a fixture that registers a class and
 * destroys what they made. The orientation test registers its own class and puts the orientation
 * back to 0, the value it expects at its start.
 */
#include "platform/display/Display.h"

#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

namespace window = platform::window;
namespace display = platform::display;

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { window::RegisterClass(kClass, window::DefWindowProc); }
    // Destroys the windows before unregistering the class they were made from.
    void TearDown() override
    {
        for (window::HWND made : windows)
            window::DestroyWindow(made);
        window::UnregisterClass(kClass);
    }
    // Remembers each window that was made so that TearDown destroys it. A failed creation comes
    // back as null and is not remembered, which leaves the caller to choose between skipping and
    // failing.
    window::HWND Make(const window::WindowOptions &options)
    {
        window::HWND made = window::CreateWindow(kClass, options);
        if (made)
            windows.push_back(made);
        return made;
    }

    static constexpr const char16_t *kClass = u"DisplayTestWindow";
    std::vector<window::HWND> windows;
};

TEST_F(DisplayTest, HiddenWindowHasASizeButNoNativeWindow)
{
    window::HWND hidden = Make({.width = 320, .height = 240});
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(display::NativeWindow(hidden), 0u);
    int width = 0, height = 0;
    ASSERT_TRUE(display::ClientSize(hidden, width, height));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);

    window::DestroyWindow(hidden);
    // The window is already destroyed, so the list is emptied to keep TearDown from destroying the
    // same handle again.
    windows.clear();
    EXPECT_FALSE(display::ClientSize(hidden, width, height));
    EXPECT_EQ(display::NativeWindow(hidden), 0u);
    EXPECT_EQ(display::NativeWindow(nullptr), 0u);
}

TEST_F(DisplayTest, OnScreenWindowsHaveTheirOwnNativeWindowOnTheDisplay)
{
    window::HWND shown = Make({.title = u"Display", .width = 120, .height = 90, .onScreen = true});
    if (!shown) {
        // Without DISPLAY there is no X server to expect and the test is skipped; with it set, a
        // missing window is a failure.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        FAIL() << "no on-screen window";
    }
    EXPECT_NE(display::NativeDisplay(), nullptr);
    const unsigned long id = display::NativeWindow(shown);
    EXPECT_NE(id, 0u);
    window::HWND second = Make({.onScreen = true});
    ASSERT_NE(second, nullptr);
    EXPECT_NE(display::NativeWindow(second), 0u);
    EXPECT_NE(display::NativeWindow(second), id);
    int width = 0, height = 0;
    ASSERT_TRUE(display::ClientSize(shown, width, height));
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 90);
}

} // namespace

namespace {

TEST(DisplayOrientationTest, SetQueryAndTheSettingChangeNotice)
{
    window::RegisterClass(u"OrientationTop", window::DefWindowProc);
    const window::HWND top = window::CreateWindow(u"OrientationTop", {.title = u"Top"});
    const window::HWND owned = window::CreateWindow(u"OrientationTop", {.title = u"Owned", .owner = top});
    ASSERT_TRUE(top && owned);
    // Counts and removes the setting-change messages queued for one window. As PM_REMOVE drains
    // them, a later count covers only what has arrived since the previous call for that window.
    auto notices = [](window::HWND target) {
        int count = 0;
        window::Message message;
        while (window::PeekMessage(message, target, window::WM_SETTINGCHANGE, window::WM_SETTINGCHANGE, window::PM_REMOVE)) {
            EXPECT_EQ(message.wParam, display::SETTINGCHANGE_RESET);
            ++count;
        }
        return count;
    };

    EXPECT_EQ(display::GetOrientation(), 0);
    EXPECT_EQ(display::SetOrientation(90, display::CDS_TEST), display::DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(display::GetOrientation(), 0) << "a test changes nothing";
    EXPECT_EQ(notices(top), 0);

    EXPECT_EQ(display::SetOrientation(90), display::DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(display::GetOrientation(), 90);
    EXPECT_EQ(notices(top), 1);
    EXPECT_EQ(notices(owned), 0) << "only windows without an owner hear of it";

    EXPECT_EQ(display::SetOrientation(90), display::DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(notices(top), 0) << "no change, no notice";
    // Going from 90 to 0 is a real change. The same call repeated below changes nothing, yet
    // CDS_RESET still brings a notice.
    EXPECT_EQ(display::SetOrientation(0, display::CDS_RESET), display::DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(notices(top), 1);
    EXPECT_EQ(display::SetOrientation(0, display::CDS_RESET), display::DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(notices(top), 1) << "a reset always tells";

    // A refused angle must leave the last accepted orientation, 0, in force.
    EXPECT_EQ(display::SetOrientation(45), display::DISP_CHANGE_BADMODE);
    EXPECT_EQ(display::GetOrientation(), 0);

    window::DestroyWindow(top);
    EXPECT_FALSE(window::IsWindow(owned)) << "owned windows go with their owner";
    window::UnregisterClass(u"OrientationTop");
}

// Each in a process of its own: the setting is made once a process.
TEST(RasteriserTest, TheChoiceGoesIntoTheEnvironmentAndTheUsersIsKept)
{
    // The threadsafe style starts the test program anew for each child, so threads and locks of
    // earlier tests are not carried into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The frame is rasterised on a thread of the driver's own for each core, up to four.
    const std::string chosen =
        std::to_string(std::clamp(std::thread::hardware_concurrency(), 1u, display::kMostRasteriserThreads));
    // The child reports by its exit code, and its changes to the environment never reach the
    // parent. The expected value is clamped because hardware_concurrency may return 0, which
    // becomes "1"; with a limit of four, 16 cores give "4".
    EXPECT_EXIT(
        {
            unsetenv("LP_NUM_THREADS");
            display::ConfigureRasteriser();
            const char *set = std::getenv("LP_NUM_THREADS");
            std::exit(set && set == chosen ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // 5 lies above the limit of four, so its survival shows that a value set by the user is not
    // even clamped.
    EXPECT_EXIT(
        {
            setenv("LP_NUM_THREADS", "5", 1);
            display::ConfigureRasteriser();
            const char *set = std::getenv("LP_NUM_THREADS");
            std::exit(set && std::string(set) == "5" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DisplayEscapeTest, EscapesAreRecorded)
{
    EXPECT_GT(display::DriverEscape(100025), 0);
    EXPECT_EQ(display::LastDriverEscape(), 100025u);
    EXPECT_GT(display::DriverEscape(100026), 0);
    EXPECT_EQ(display::LastDriverEscape(), 100026u);
    EXPECT_EQ(display::DriverEscape(0), 0);
}

} // namespace
