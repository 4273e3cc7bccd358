// The real pointer on the desktop, moved through XTEST on an X server of the test's
// own: after a single jump (a finger landing), presses, releases and motion arrive
// where they happened, on the page's region (its own native window inside the
// desktop window) as on the strip below it; drags report every step.
// GoogleTest before anything that brings X11's macros (None, Bool).
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "platform/display/Display.h"
#include "platform/window/Desktop.h"
#include "tests/support/PrivateXServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace windowtest;

namespace {

constexpr int kPageTop = 52;
constexpr int kStripTop = 588;

// What the desktop's filters see, in desktop coordinates. The strip (below the page)
// keeps the strokes that begin on it, as the menu bar does.
std::vector<DesktopInput> g_seen;
bool g_stripPressed = false;

bool StripFilter(const DesktopInput &input)
{
    using Kind = DesktopInput::Kind;
    g_seen.push_back(input);
    switch (input.kind) {
    case Kind::MouseDown:
        g_stripPressed = input.y >= kStripTop;
        return g_stripPressed;
    case Kind::MouseMove:
        return g_stripPressed;
    case Kind::MouseUp: {
        const bool mine = g_stripPressed;
        g_stripPressed = false;
        return mine;
    }
    default:
        return false;
    }
}

class DesktopPointerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A display of our own, unless an earlier test of this program opened one already.
        if (!platform::display::NativeDisplay()) {
            server = std::make_unique<testsupport::PrivateXServer>();
            if (server->Ready())
                setenv("DISPLAY", server->Name().c_str(), 1);
        }
        RegisterClass(u"PointerPage", RecordingProc);
        page = CreateWindow(u"PointerPage",
                            {.title = u"Page", .x = 0, .y = kPageTop, .width = 480, .height = 536, .onDesktop = true});
        if (!page)
            return;
        ShowWindow(page, SW_SHOW);
        filter = Desktop::Instance().AddInputFilter(StripFilter);
        auto *display = static_cast<Display *>(platform::display::NativeDisplay());
        xtest = XOpenDisplay(DisplayString(display));
    }
    static void TearDownTestSuite()
    {
        if (xtest)
            XCloseDisplay(xtest);
        xtest = nullptr;
        if (page) {
            Desktop::Instance().RemoveInputFilter(filter);
            DestroyWindow(page);
        }
        page = nullptr;
        UnregisterClass(u"PointerPage");
        server.reset();
    }
    void SetUp() override
    {
        if (server && !server->Ready())
            FAIL() << server->Error();
        ASSERT_NE(page, nullptr) << "no desktop";
        ASSERT_NE(xtest, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(xtest, &event, &error, &major, &minor)) << "the X server has no XTEST";
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(xtest, Desktop::Instance().NativeWindow(), &attributes));
        ASSERT_EQ(attributes.map_state, IsViewable);
        Settle();
    }

    // Takes what the display has sent so far, then forgets what was seen.
    void Settle()
    {
        XSync(xtest, False);
        const uintptr_t marker = WM_USER + 77;
        PostMessage(page, marker, 0, 0);
        PumpUntil([&] { return Has(marker); });
        TakeReceived();
        g_seen.clear();
        g_stripPressed = false;
    }

    static bool Has(UINT message)
    {
        std::lock_guard lock(g_mutex);
        for (const Received &received : g_received)
            if (received.message == message)
                return true;
        return false;
    }
    static std::vector<Received> Page(UINT first, UINT last)
    {
        std::vector<Received> out;
        std::lock_guard lock(g_mutex);
        for (const Received &received : g_received)
            if (received.message >= first && received.message <= last)
                out.push_back(received);
        return out;
    }
    static std::vector<DesktopInput> Seen(DesktopInput::Kind kind)
    {
        std::vector<DesktopInput> out;
        for (const DesktopInput &input : g_seen)
            if (input.kind == kind)
                out.push_back(input);
        return out;
    }

    // The pointer in one jump to a desktop point, with nothing in between.
    void Jump(int x, int y)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(xtest, Desktop::Instance().NativeWindow(), DefaultRootWindow(xtest), x, y, &rootX,
                              &rootY, &child);
        XTestFakeMotionEvent(xtest, DefaultScreen(xtest), rootX, rootY, CurrentTime);
        XFlush(xtest);
    }
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(xtest, button, down ? True : False, CurrentTime);
        XFlush(xtest);
    }
    // The desktop has taken the input of this many strip releases and page releases.
    bool ReleasesArrived(size_t strip, size_t page)
    {
        return PumpUntil([&] {
            size_t stripUps = 0;
            for (const DesktopInput &input : Seen(DesktopInput::Kind::MouseUp))
                stripUps += input.y >= kStripTop ? 1 : 0;
            return stripUps >= strip && Page(WM_LBUTTONUP, WM_LBUTTONUP).size() >= page;
        });
    }

    static inline std::unique_ptr<testsupport::PrivateXServer> server;
    static inline HWND page = nullptr;
    static inline int filter = 0;
    static inline Display *xtest = nullptr;
};

using Kind = DesktopInput::Kind;

TEST_F(DesktopPointerTest, ATapAfterOneJumpLandsWhereThePointerIs)
{
    // Between the page's native window and the desktop window itself, both ways, and
    // within each: the press of every tap is where its jump went.
    const struct {
        int x, y;
    } taps[] = {{100, 100}, {60, 614}, {200, 300}, {420, 614}, {420, 600}, {240, 400}, {20, 587}, {21, 588}};
    for (const auto &tap : taps) {
        SCOPED_TRACE(testing::Message() << "tap at " << tap.x << ", " << tap.y);
        Settle();
        const bool onStrip = tap.y >= kStripTop;
        Jump(tap.x, tap.y);
        Button(Button1, true);
        Button(Button1, false);
        ASSERT_TRUE(ReleasesArrived(onStrip ? 1 : 0, onStrip ? 0 : 1));

        const auto moves = Seen(Kind::MouseMove);
        ASSERT_FALSE(moves.empty()) << "the jump itself arrives as motion";
        EXPECT_EQ(moves.back().x, tap.x);
        EXPECT_EQ(moves.back().y, tap.y);
        EXPECT_FALSE(moves.back().leftHeld);
        const auto downs = Seen(Kind::MouseDown);
        const auto ups = Seen(Kind::MouseUp);
        ASSERT_EQ(downs.size(), 1u);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(downs[0].x, tap.x);
        EXPECT_EQ(downs[0].y, tap.y);
        EXPECT_EQ(ups[0].x, tap.x);
        EXPECT_EQ(ups[0].y, tap.y);

        const auto buttons = Page(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK);
        if (onStrip) {
            EXPECT_TRUE(buttons.empty()) << "a tap on the strip reaches nothing on the page";
            continue;
        }
        const LPARAM where = MakePointParam(tap.x, tap.y - kPageTop);
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0].message, WM_LBUTTONDOWN);
        EXPECT_EQ(buttons[0].lParam, where);
        EXPECT_EQ(buttons[1].message, WM_LBUTTONUP);
        EXPECT_EQ(buttons[1].lParam, where);
        const auto pageMoves = Page(WM_MOUSEMOVE, WM_MOUSEMOVE);
        ASSERT_FALSE(pageMoves.empty());
        EXPECT_EQ(pageMoves.back().lParam, where);
        EXPECT_EQ(pageMoves.back().wParam, 0u);
    }
}

TEST_F(DesktopPointerTest, ADragReportsEveryStepToTheWindowWhereItBegan)
{
    // Up the page in five steps, then from the page down onto the strip: the page
    // holds the stroke it got the press of, wherever the finger goes.
    const struct {
        int x0, y0, x1, y1;
    } drags[] = {{100, 300, 100, 100}, {240, 500, 240, 620}};
    for (const auto &drag : drags) {
        SCOPED_TRACE(testing::Message() << "drag from " << drag.x0 << ", " << drag.y0);
        Settle();
        Jump(drag.x0, drag.y0);
        Button(Button1, true);
        constexpr int kSteps = 5;
        for (int i = 1; i <= kSteps; ++i)
            Jump(drag.x0 + (drag.x1 - drag.x0) * i / kSteps, drag.y0 + (drag.y1 - drag.y0) * i / kSteps);
        Button(Button1, false);
        ASSERT_TRUE(ReleasesArrived(0, 1));

        const auto moves = Page(WM_MOUSEMOVE, WM_MOUSEMOVE);
        std::vector<LPARAM> held;
        for (const Received &move : moves)
            if (move.wParam == MK_LBUTTON)
                held.push_back(move.lParam);
        ASSERT_EQ(held.size(), size_t(kSteps));
        for (int i = 1; i <= kSteps; ++i)
            EXPECT_EQ(held[size_t(i - 1)],
                      MakePointParam(drag.x0 + (drag.x1 - drag.x0) * i / kSteps,
                                     drag.y0 + (drag.y1 - drag.y0) * i / kSteps - kPageTop))
                << "step " << i;
        const auto up = Page(WM_LBUTTONUP, WM_LBUTTONUP);
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(up[0].lParam, MakePointParam(drag.x1, drag.y1 - kPageTop));
    }

    // A stroke that begins on the strip stays the strip's, onto the page.
    Settle();
    Jump(60, 614);
    Button(Button1, true);
    Jump(60, 500);
    Jump(60, 300);
    Button(Button1, false);
    ASSERT_TRUE(PumpUntil([] { return !Seen(Kind::MouseUp).empty(); }));
    EXPECT_EQ(Seen(Kind::MouseUp)[0].y, 300);
    EXPECT_TRUE(Page(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK).empty());
}

TEST_F(DesktopPointerTest, TheWheelAndTheRightButtonCarryTheirPositions)
{
    Jump(240, 300);
    for (unsigned button : {4u, 5u, 5u}) {
        Button(button, true);
        Button(button, false);
    }
    Jump(100, 400);
    Button(Button3, true);
    Jump(105, 300);
    Button(Button3, false);
    ASSERT_TRUE(PumpUntil([] { return !Seen(Kind::RightUp).empty(); }));

    const auto wheel = Seen(Kind::Wheel);
    ASSERT_EQ(wheel.size(), 3u);
    const int notches[] = {1, -1, -1};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(wheel[i].wheel, notches[i]);
        EXPECT_EQ(wheel[i].x, 240);
        EXPECT_EQ(wheel[i].y, 300);
    }
    const auto down = Seen(Kind::RightDown);
    const auto up = Seen(Kind::RightUp);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].x, 100);
    EXPECT_EQ(down[0].y, 400);
    EXPECT_EQ(up[0].x, 105);
    EXPECT_EQ(up[0].y, 300);
    EXPECT_TRUE(Page(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK).empty()) << "neither is a tap on the page";
}

} // namespace
