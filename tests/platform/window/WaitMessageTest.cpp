// Waiting for the next message without taking it: what ends the wait and what
// it leaves in the queue.
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace windowtest;

namespace {

class WaitMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = CreateWindow(cls.Name());
        TakeReceived();
    }
    void TearDown() override
    {
        DestroyWindow(window);
        Message drain;
        while (PeekMessage(drain, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    TestClass cls{u"WaitMessageTestClass"};
    HWND window = nullptr;
};

TEST_F(WaitMessageTest, AQueuedMessageEndsTheWaitAndStaysQueued)
{
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(WaitMessage(0)) << "nothing queued: the time-out ends it";
    ASSERT_TRUE(PostMessage(window, WM_USER + 1, 7, 0));
    EXPECT_TRUE(WaitMessage(60000));
    Message message;
    ASSERT_TRUE(PeekMessage(message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_USER + 1));
    EXPECT_EQ(message.wParam, 7u);
}

TEST_F(WaitMessageTest, APostFromAnotherThreadEndsALongWait)
{
    ASSERT_NE(window, nullptr);
    std::thread poster([this] { PostMessage(window, WM_USER + 2, 0, 0); });
    // Whether the post comes before or during the wait, the wait ends with it,
    // long before its time-out.
    EXPECT_TRUE(WaitMessage(120000));
    poster.join();
    Message message;
    ASSERT_TRUE(PeekMessage(message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_USER + 2));
}

TEST_F(WaitMessageTest, AMessageSentFromAnotherThreadRunsDuringTheWait)
{
    ASSERT_NE(window, nullptr);
    std::thread sender([this] { SendMessage(window, WM_USER + 3, 0, 0); });
    // The sent message runs in the wait and is not left behind; the wait goes on
    // until something can be taken: the post after it.
    std::thread poster([this, &sender] {
        sender.join();
        PostMessage(window, WM_USER + 4, 0, 0);
    });
    EXPECT_TRUE(WaitMessage(120000));
    poster.join();
    const std::vector<Received> received = TakeReceived();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, UINT(WM_USER + 3));
    Message message;
    ASSERT_TRUE(PeekMessage(message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_USER + 4));
}

TEST_F(WaitMessageTest, ADueTimerEndsTheWait)
{
    ASSERT_NE(window, nullptr);
    ASSERT_NE(SetTimer(window, 5, 10, nullptr), 0u);
    EXPECT_TRUE(WaitMessage(120000));
    Message message;
    ASSERT_TRUE(PeekMessage(message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_TIMER));
    KillTimer(window, 5);
}

} // namespace
