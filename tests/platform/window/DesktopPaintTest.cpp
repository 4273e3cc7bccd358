// The desktop of a window created hidden, on an X server of the test's own: nothing
// is painted while it is hidden, whatever asks for it; it is painted once when it is
// shown (its mapping paints it, and the exposure that follows puts the same pixels in
// again); later changes paint it again.
// GoogleTest before anything that brings X11's macros (None, Bool).
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "platform/display/Display.h"
#include "platform/window/Desktop.h"
#include "tests/support/PrivateXServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>

using namespace windowtest;

namespace {

std::atomic<int> g_paints{0};

} // namespace

TEST(DesktopPaintTest, AHiddenDesktopIsPaintedOnceWhenShown)
{
    std::unique_ptr<testsupport::PrivateXServer> server;
    if (!platform::display::NativeDisplay()) {
        server = std::make_unique<testsupport::PrivateXServer>();
        ASSERT_TRUE(server->Ready()) << server->Error();
        setenv("DISPLAY", server->Name().c_str(), 1);
    }
    TestClass pageClass(u"PaintPage");
    const HWND page = CreateWindow(pageClass.Name(), {.title = u"Page", .x = 0, .y = 52, .width = 480, .height = 536,
                                                      .onDesktop = true, .hidden = true});
    ASSERT_NE(page, nullptr) << "no desktop";
    const int painter = Desktop::Instance().AddPainter([](uint32_t *pixels, int, int, int) {
        ++g_paints;
        pixels[0] = 0x123456; // the desktop's top left corner, outside the page
    });
    Desktop::Instance().Invalidate();
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    uint32_t pixel = 0;
    EXPECT_EQ(g_paints.load(), 0) << "painted while hidden";
    EXPECT_FALSE(Desktop::Instance().ReadPixel(0, 0, pixel));

    ShowWindow(page, SW_SHOW);
    ASSERT_TRUE(PumpUntil([] { return g_paints.load() > 0; })) << "not painted when shown";
    // The mapping's paint and its exposure, and nothing after them.
    PumpUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(g_paints.load(), 1);
    ASSERT_TRUE(Desktop::Instance().ReadPixel(0, 0, pixel));
    EXPECT_EQ(pixel, 0x123456u);
    {
        Display *display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XImage *image = XGetImage(display, Desktop::Instance().NativeWindow(), 0, 0, 1, 1, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(XGetPixel(image, 0, 0) & 0xFFFFFF, 0x123456u) << "the window shows the paint";
        XDestroyImage(image);
        XCloseDisplay(display);
    }

    Desktop::Instance().Invalidate();
    EXPECT_TRUE(PumpUntil([] { return g_paints.load() == 2; })) << "a change paints again";

    Desktop::Instance().RemovePainter(painter);
    DestroyWindow(page);
}
