// On-screen windows: needs an X display (CI runs the tests under Xvfb).
#include "WindowTestSupport.h"

#include "platform/window/Desktop.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/WindowTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace windowtest;

namespace {

DesktopInput Input(DesktopInput::Kind kind, int x = 0, int y = 0, WPARAM key = 0)
{
    DesktopInput input;
    input.kind = kind;
    input.x = x;
    input.y = y;
    input.key = key;
    return input;
}

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = CreateWindow(cls.Name(), {.title = u"Input", .width = 200, .height = 100, .onScreen = true});
        if (!window) {
            if (!std::getenv("DISPLAY"))
                GTEST_SKIP() << "no X display";
            FAIL() << "no on-screen window";
        }
        WindowTable::Window record;
        ASSERT_TRUE(WindowTable::Instance().Get(window, record));
        sdlId = record.sdlWindowId;
        Drain();
    }
    void TearDown() override
    {
        DestroyWindow(window);
        Drain();
    }
    void Drain()
    {
        Message message;
        while (PeekMessage(message, nullptr, 0, 0, PM_REMOVE)) {
        }
        TakeReceived();
    }
    // The first message of one of the wanted kinds; display housekeeping may come between,
    // and so may the X server's own pointer motion over a freshly mapped window (no button
    // held), which the pushed events never are.
    bool NextInput(Message &out)
    {
        for (int tries = 0; tries < 1000; ++tries) {
            if (!PeekMessage(out, window, WM_KEYDOWN, WM_LBUTTONDBLCLK, PM_REMOVE))
                return false;
            if (out.message == WM_MOUSEMOVE && out.wParam == 0)
                continue;
            if (out.message == WM_KEYDOWN || out.message == WM_KEYUP || out.message == WM_CHAR ||
                (out.message >= WM_MOUSEMOVE && out.message <= WM_LBUTTONDBLCLK))
                return true;
        }
        return false;
    }

    TestClass cls{u"SdlInputClass"};
    HWND window = nullptr;
    uint32_t sdlId = 0;
};

TEST_F(SdlInputTest, PushedMouseEventsArriveAsMouseMessages)
{
    using Kind = DesktopInput::Kind;
    ASSERT_TRUE(InjectInput(window, Input(Kind::MouseDown, 12, 34)));
    ASSERT_TRUE(InjectInput(window, Input(Kind::MouseMove, 15, 40)));
    ASSERT_TRUE(InjectInput(window, Input(Kind::MouseUp, 12, 34)));

    Message message;
    ASSERT_TRUE(NextInput(message));
    EXPECT_EQ(message.message, WM_LBUTTONDOWN);
    EXPECT_EQ(message.lParam, MakePointParam(12, 34));
    ASSERT_TRUE(NextInput(message));
    EXPECT_EQ(message.message, WM_MOUSEMOVE);
    EXPECT_EQ(message.wParam, MK_LBUTTON);
    EXPECT_EQ(PointParamX(message.lParam), 15);
    EXPECT_EQ(PointParamY(message.lParam), 40);
    ASSERT_TRUE(NextInput(message));
    EXPECT_EQ(message.message, WM_LBUTTONUP);
    EXPECT_EQ(message.hwnd, window);
    DispatchMessage(message);
    const auto received = TakeReceived();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, WM_LBUTTONUP);
}

TEST_F(SdlInputTest, PushedKeyEventsArriveAsKeyAndCharacterMessages)
{
    using Kind = DesktopInput::Kind;
    ASSERT_TRUE(InjectInput(window, Input(Kind::KeyDown, 0, 0, 0x0D)));
    ASSERT_TRUE(InjectInput(window, Input(Kind::KeyUp, 0, 0, 0x0D)));
    DesktopInput text = Input(Kind::Text);
    text.text = u"q";
    ASSERT_TRUE(InjectInput(window, text));

    Message message;
    ASSERT_TRUE(NextInput(message));
    EXPECT_EQ(message.message, WM_KEYDOWN);
    EXPECT_EQ(message.wParam, 13u);
    ASSERT_TRUE(NextInput(message));
    EXPECT_EQ(message.message, WM_CHAR);
    EXPECT_EQ(message.wParam, 13u);
    ASSERT_TRUE(NextInput(message));
    EXPECT_EQ(message.message, WM_KEYUP);
    EXPECT_EQ(message.wParam, 13u);
    EXPECT_NE(message.lParam & (LPARAM(1) << 31), 0);
    ASSERT_TRUE(NextInput(message));
    EXPECT_EQ(message.message, WM_CHAR);
    EXPECT_EQ(message.wParam, static_cast<WPARAM>('q'));
}

// The shell's window class asks for no double clicks: a quick second tap must
// reach it as a press of its own, or the tap is lost.
TEST_F(SdlInputTest, ASecondQuickPressIsADoubleClickOnlyWhereTheClassAsksForIt)
{
    ASSERT_TRUE(RegisterClass(u"SdlInputDoubleClicks", RecordingProc, CS_DBLCLKS));
    const HWND wants = CreateWindow(u"SdlInputDoubleClicks", {.title = u"Double", .width = 200, .height = 100, .onScreen = true});
    ASSERT_NE(wants, nullptr);
    DesktopInput second = Input(DesktopInput::Kind::MouseDown, 7, 8);
    second.clicks = 2;
    const struct {
        HWND target;
        UINT expected;
    } cases[] = {{window, WM_LBUTTONDOWN}, {wants, WM_LBUTTONDBLCLK}};
    for (const auto &c : cases) {
        ASSERT_TRUE(InjectInput(c.target, Input(DesktopInput::Kind::MouseDown, 7, 8)));
        ASSERT_TRUE(InjectInput(c.target, Input(DesktopInput::Kind::MouseUp, 7, 8)));
        ASSERT_TRUE(InjectInput(c.target, second));
        std::vector<UINT> presses;
        Message message;
        for (int tries = 0; tries < 1000 && presses.size() < 2; ++tries) {
            if (!PeekMessage(message, c.target, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE))
                break;
            if (message.message != WM_LBUTTONUP)
                presses.push_back(message.message);
        }
        ASSERT_EQ(presses.size(), 2u);
        EXPECT_EQ(presses[0], WM_LBUTTONDOWN);
        EXPECT_EQ(presses[1], c.expected);
    }
    DestroyWindow(wants);
    Drain();
    UnregisterClass(u"SdlInputDoubleClicks");
}

TEST_F(SdlInputTest, InjectionNeedsAnOnScreenWindow)
{
    TestClass hiddenClass{u"SdlInputHidden"};
    const HWND hidden = CreateWindow(hiddenClass.Name(), {.title = u"Hidden"});
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(InjectInput(hidden, Input(DesktopInput::Kind::MouseDown, 1, 1)));
    EXPECT_FALSE(InjectInput(nullptr, Input(DesktopInput::Kind::MouseDown, 1, 1)));
    DesktopInput unknownKey = Input(DesktopInput::Kind::KeyDown, 0, 0, 0xE5);
    EXPECT_FALSE(InjectInput(window, unknownKey)) << "a key the display has no key for";
    DestroyWindow(hidden);
}

// Waiting for messages blocks on the display connection: a thread with an on-screen
// window and one timer wakes when the timer is due, not over and over to look for
// input.
TEST_F(SdlInputTest, WaitingWithAWindowOnScreenWakesOnlyWhenSomethingHappens)
{
    auto queue = MessageQueue::Current();
    ASSERT_NE(SetTimer(window, 5, 200, nullptr), 0u);
    const uint64_t before = queue->BlockingWaits();
    Message message;
    do {
        ASSERT_EQ(GetMessage(message), 1);
    } while (message.message != WM_TIMER);
    KillTimer(window, 5);
    // The old input pump woke every 5 ms: 40 waits for this timer. Stray events of a
    // display shared with other tests may add a few.
    EXPECT_LE(queue->BlockingWaits() - before, 10u);

    std::thread poster([window = window] { PostMessage(window, WM_USER + 9, 0, 0); });
    do {
        ASSERT_EQ(GetMessage(message), 1);
    } while (message.message != WM_USER + 9);
    poster.join();
}

TEST_F(SdlInputTest, OnlyTheVideoThreadMakesOnScreenWindows)
{
    HWND other = reinterpret_cast<HWND>(1);
    std::thread([&] { other = CreateWindow(cls.Name(), {.onScreen = true}); }).join();
    EXPECT_EQ(other, nullptr);
}

} // namespace
