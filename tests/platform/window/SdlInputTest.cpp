// On-screen windows: needs an X display (CI runs the tests under Xvfb).
#include "WindowTestSupport.h"

#include "platform/window/WindowTable.h"

#include <SDL2/SDL_events.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace windowtest;

namespace {

// SDL is the window layer's own dependency; reach the copy it loaded.
int PushEvent(SDL_Event &event)
{
    using PushFn = int (*)(SDL_Event *);
    static auto push = reinterpret_cast<PushFn>(dlsym(RTLD_DEFAULT, "SDL_PushEvent"));
    return push ? push(&event) : -1;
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
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.windowID = sdlId;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.state = SDL_PRESSED;
    down.button.clicks = 1;
    down.button.x = 12;
    down.button.y = 34;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = sdlId;
    move.motion.state = SDL_BUTTON_LMASK;
    move.motion.x = 15;
    move.motion.y = 40;
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.state = SDL_RELEASED;
    ASSERT_EQ(PushEvent(down), 1);
    ASSERT_EQ(PushEvent(move), 1);
    ASSERT_EQ(PushEvent(up), 1);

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
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = sdlId;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_RETURN;
    ASSERT_EQ(PushEvent(key), 1);
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    ASSERT_EQ(PushEvent(key), 1);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = sdlId;
    text.text.text[0] = 'q';
    ASSERT_EQ(PushEvent(text), 1);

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

TEST_F(SdlInputTest, OnlyTheVideoThreadMakesOnScreenWindows)
{
    HWND other = reinterpret_cast<HWND>(1);
    std::thread([&] { other = CreateWindow(cls.Name(), {.onScreen = true}); }).join();
    EXPECT_EQ(other, nullptr);
}

} // namespace
