// The render loop's handling of pointer motion: moves queued one behind the other
// become the last of them, so frames follow the latest position; anything else
// in the queue keeps its place and its order.
#include "shell/MainWindow.h"

#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <vector>

using Trelin::MainWindow;
namespace window = platform::window;

namespace {

class MessageLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool registered = window::RegisterClass(u"MessageLoopTest", &window::DefWindowProc);
        ASSERT_TRUE(registered);
        first = window::CreateWindow(u"MessageLoopTest");
        second = window::CreateWindow(u"MessageLoopTest");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
    }
    void TearDown() override
    {
        window::DestroyWindow(first);
        window::DestroyWindow(second);
        window::Message message;
        while (window::PeekMessage(message, nullptr, 0, 0, window::PM_REMOVE)) {
        }
    }

    struct Posted {
        window::HWND target;
        window::UINT message;
        int x, y;
    };
    void Post(const std::vector<Posted> &messages)
    {
        for (const Posted &p : messages)
            ASSERT_TRUE(window::PostMessage(p.target, p.message, 0, window::LPARAM((p.y << 16) | p.x)));
    }
    // What the loop does with the first message: takes it and, for a move, the
    // moves right behind it.
    window::Message TakeFirst()
    {
        window::Message message;
        EXPECT_TRUE(window::PeekMessage(message, nullptr, 0, 0, window::PM_REMOVE));
        if (message.message == window::WM_MOUSEMOVE)
            MainWindow::TakeLaterMoves(message);
        return message;
    }
    static int X(const window::Message &m) { return int(m.lParam & 0xFFFF); }
    static int Y(const window::Message &m) { return int((m.lParam >> 16) & 0xFFFF); }

    window::HWND first = nullptr;
    window::HWND second = nullptr;
};

TEST_F(MessageLoopTest, QueuedMovesBecomeTheLatestAndNothingElseMoves)
{
    const window::UINT move = window::WM_MOUSEMOVE, up = window::WM_LBUTTONUP;
    Post({{first, move, 10, 11}, {first, move, 20, 21}, {first, move, 30, 31}, {first, up, 30, 31},
          {first, move, 40, 41}, {first, move, 50, 51}, {second, move, 60, 61}, {first, move, 70, 71}});

    struct Expected {
        window::HWND target;
        window::UINT message;
        int x, y;
    };
    // The press ends a run of moves, and so does a move of another window.
    const Expected expected[] = {{first, move, 30, 31}, {first, up, 30, 31}, {first, move, 50, 51},
                                 {second, move, 60, 61}, {first, move, 70, 71}};
    for (const Expected &e : expected) {
        const window::Message taken = TakeFirst();
        EXPECT_EQ(taken.hwnd, e.target);
        EXPECT_EQ(taken.message, e.message);
        EXPECT_EQ(X(taken), e.x);
        EXPECT_EQ(Y(taken), e.y);
    }
    window::Message left;
    EXPECT_FALSE(window::PeekMessage(left, nullptr, 0, 0, window::PM_REMOVE)) << "nothing lost, nothing left";
}

} // namespace
