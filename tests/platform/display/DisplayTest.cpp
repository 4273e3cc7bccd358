#include "platform/display/Display.h"

#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace window = platform::window;
namespace display = platform::display;

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { window::RegisterClass(kClass, window::DefWindowProc); }
    void TearDown() override
    {
        for (window::HWND made : windows)
            window::DestroyWindow(made);
        window::UnregisterClass(kClass);
    }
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
    windows.clear();
    EXPECT_FALSE(display::ClientSize(hidden, width, height));
    EXPECT_EQ(display::NativeWindow(hidden), 0u);
    EXPECT_EQ(display::NativeWindow(nullptr), 0u);
}

TEST_F(DisplayTest, OnScreenWindowsHaveTheirOwnNativeWindowOnTheDisplay)
{
    window::HWND shown = Make({.title = u"Display", .width = 120, .height = 90, .onScreen = true});
    if (!shown) {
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
