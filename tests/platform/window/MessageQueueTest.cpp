/*
 * Checks the per-thread message queue from two sides. The first fixture goes through the window
 * functions with a window of the test's own thread, and brings in other threads to post, to wait
 * or to own a foreign window. The second drives a MessageQueue object directly, with callbacks
 * that turn bytes from a pipe into posted messages, to see when the queue fetches input.
 */
#include "WindowTestSupport.h"
#include "platform/window/MessageQueue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

using namespace windowtest;

namespace {

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = CreateWindow(cls.Name());
        // Discards what was recorded while the window was created, so that a test can count just
        // the messages it dispatches itself.
        TakeReceived();
    }
    void TearDown() override
    {
        // The window goes before the drain, so that anything posted while it is destroyed is
        // removed too.
        DestroyWindow(window);
        Message drain;
        // The queue belongs to the thread, which runs the next test as well; a leftover message or
        // quit would turn up there.
        while (PeekMessage(drain, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Members outlive TearDown, so the class object still exists when the window made with its
    // name is destroyed.
    TestClass cls{u"QueueTestClass"};
    HWND window = nullptr;
};

TEST_F(MessageQueueTest, PostsFromSeveralThreadsKeepTheirOrderAndLoseNothing)
{
    ASSERT_NE(window, nullptr);
    constexpr int kThreads = 4;
    constexpr int kEach = 3000;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        // wParam names the poster and lParam is its running number. The poster's number is
        // captured by value, because the loop changes it while the threads run.
        posters.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_TRUE(PostMessage(window, WM_USER, t, i));
        });
    }
    // next[t] is the number expected from poster t. Posters may interleave freely: (0,0), (2,0),
    // (0,1) passes, but (0,1) before (0,0) does not.
    std::vector<int> next(kThreads, 0);
    Message message;
    for (int received = 0; received < kThreads * kEach; ++received) {
        ASSERT_EQ(GetMessage(message), 1);
        ASSERT_EQ(message.hwnd, window);
        ASSERT_EQ(message.message, WM_USER);
        ASSERT_LT(message.wParam, static_cast<WPARAM>(kThreads));
        EXPECT_EQ(message.lParam, next[message.wParam]) << "poster " << message.wParam;
        // Taken from the message instead of counted up, so one gap is reported once: if 5 comes in
        // place of 4, the next expected number is 6.
        next[message.wParam] = static_cast<int>(message.lParam) + 1;
    }
    for (auto &poster : posters)
        poster.join();
    // All 12000 messages have been taken and the posters have ended, so anything still here would
    // be a duplicate.
    EXPECT_FALSE(PeekMessage(message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessageQueueTest, GetWaitsUntilSomethingIsPosted)
{
    std::promise<uint32_t> ready;
    auto waiter = std::async(std::launch::async, [&ready] {
        // The waiter sends its own id before it blocks; the main thread needs it both to find the
        // queue and to post to it.
        ready.set_value(GetCurrentThreadId());
        Message message;
        const int result = GetMessage(message);
        return std::make_pair(result, message);
    });
    const uint32_t thread = ready.get_future().get();
    // The post comes while the waiter waits (the count rises as it starts to wait).
    const auto waiting = [thread] {
        // The waiter may not have a queue yet when its id arrives, so a null result counts as not
        // waiting.
        const auto queue = platform::window::MessageQueue::ForThread(thread);
        return queue && queue->BlockingWaits() > 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!waiting() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(waiting());
    ASSERT_TRUE(PostThreadMessage(thread, WM_USER + 5, 11, -12));
    const auto [result, message] = waiter.get();
    EXPECT_EQ(result, 1);
    // A message posted to a thread belongs to no window.
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_EQ(message.message, WM_USER + 5);
    EXPECT_EQ(message.wParam, 11u);
    EXPECT_EQ(message.lParam, -12);
}

TEST_F(MessageQueueTest, PeekLeavesOrTakesAndFilters)
{
    HWND other = CreateWindow(cls.Name());
    ASSERT_TRUE(PostMessage(window, WM_USER, 1, 0));
    ASSERT_TRUE(PostMessage(other, WM_USER + 10, 2, 0));
    ASSERT_TRUE(PostMessage(window, WM_USER + 20, 3, 0));

    Message message;
    ASSERT_TRUE(PeekMessage(message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.wParam, 1u);
    ASSERT_TRUE(PeekMessage(message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.wParam, 1u) << "a peek without remove leaves the message";

    ASSERT_TRUE(PeekMessage(message, other, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 2u);
    // The range covers WM_USER + 20 but not the older WM_USER message, so the filter must pass
    // over the head of the queue and leave it there, as the unfiltered peek below confirms.
    ASSERT_TRUE(PeekMessage(message, nullptr, WM_USER + 15, WM_USER + 25, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessage(message, other, 0, 0, PM_REMOVE));

    ASSERT_TRUE(PeekMessage(message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_FALSE(PeekMessage(message, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(other);
}

TEST_F(MessageQueueTest, QuitComesAfterWhatWasPostedAndCarriesTheCode)
{
    // The quit is requested between two posts, yet both posts must come out first.
    PostMessage(window, WM_USER, 1, 0);
    PostQuitMessage(42);
    PostMessage(window, WM_USER, 2, 0);

    Message message;
    ASSERT_EQ(GetMessage(message), 1);
    EXPECT_EQ(message.wParam, 1u);
    ASSERT_EQ(GetMessage(message), 1);
    EXPECT_EQ(message.wParam, 2u);
    ASSERT_TRUE(PeekMessage(message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    ASSERT_EQ(GetMessage(message, window), 0) << "the quit message ignores the window filter";
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 42u);
    // Taking the quit message uses it up; the earlier peek without remove did not.
    EXPECT_FALSE(PeekMessage(message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, GetRefusesAWindowOfAnotherThread)
{
    std::promise<HWND> made;
    std::promise<void> done;
    std::thread owner([&] {
        made.set_value(CreateWindow(cls.Name()));
        // Keeps the owner alive, and its window with it, until the checks on the foreign handle
        // are done.
        done.get_future().wait();
    });
    HWND foreign = made.get_future().get();
    Message message;
    // The answer must be -1 at once, not a wait: messages for that window go to the other thread's
    // queue. It also differs from 0, which means quit.
    EXPECT_EQ(GetMessage(message, foreign), -1);
    EXPECT_FALSE(DestroyWindow(foreign)) << "only the owning thread destroys";
    done.set_value();
    owner.join();
    // Checked after the join, when the owner's end-of-thread cleanup has run.
    EXPECT_FALSE(IsWindow(foreign)) << "a thread's windows end with it";
}

TEST_F(MessageQueueTest, DispatchCallsTheWindowProcedure)
{
    PostMessage(window, WM_USER + 3, 7, 8);
    Message message;
    ASSERT_EQ(GetMessage(message), 1);
    DispatchMessage(message);
    const auto received = TakeReceived();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].window, window);
    EXPECT_EQ(received[0].message, WM_USER + 3);
    EXPECT_EQ(received[0].wParam, 7u);
    EXPECT_EQ(received[0].lParam, 8);
}

} // namespace

// The input pump (the display connection's reader) against a pipe standing in for
// the connection: each byte that arrives is one input message.
class MessageQueuePumpTest : public ::testing::Test {
protected:
    // Two different numbers let a test tell a message made from input from one it posted itself.
    static constexpr UINT kInput = WM_USER + 1;
    static constexpr UINT kPosted = WM_USER + 2;

    void SetUp() override
    {
        // The pump reads until read fails for lack of data; on a blocking pipe that last read
        // would hang.
        ASSERT_EQ(pipe2(pipe, O_NONBLOCK | O_CLOEXEC), 0);
        // The queue is given the function that drains the input, the descriptor to watch and a
        // check whether input is ready.
        queue.SetPump(
            [this] {
                ++pumps;
                char bytes[64];
                ssize_t got;
                while ((got = read(pipe[0], bytes, sizeof bytes)) > 0)
                    for (ssize_t i = 0; i < got; ++i)
                        queue.Post(Message{nullptr, kInput, 0, 0, 0});
            },
            pipe[0],
            [this] {
                pollfd readable{pipe[0], POLLIN, 0};
                // A timeout of 0 makes this a pure question: it returns at once and leaves the
                // bytes for the pump.
                return poll(&readable, 1, 0) == 1;
            });
    }
    void TearDown() override
    {
        // The queue is closed while the pipe is still open, since its callbacks and its watched
        // descriptor use pipe[0].
        queue.Close();
        close(pipe[0]);
        close(pipe[1]);
    }
    void Input() { ASSERT_EQ(write(pipe[1], "x", 1), 1); }

    MessageQueue queue{MessageQueue::CurrentThreadId()};
    int pipe[2] = {-1, -1};
    int pumps = 0;
};

TEST_F(MessageQueuePumpTest, ThePumpRunsWhenInputWaitsNotForEveryMessageTaken)
{
    // Messages taken while no input waits (a pointer move at a time, sixty a second)
    // do not each pay for a pump.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(queue.Post(Message{nullptr, kPosted, WPARAM(i), 0, 0}));
    Message message;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(queue.Get(message, nullptr, 0, 0), 1);
        ASSERT_EQ(message.message, kPosted);
        ASSERT_EQ(message.wParam, WPARAM(i));
    }
    // One pump is allowed for, but not one for each of the 200 messages.
    EXPECT_LE(pumps, 1) << "the pump ran for messages while no input waited";

    // Input that arrives while the thread waits is pumped and taken.
    std::thread later([this] {
        // Gives Get time to start waiting. If the byte came earlier, the expected message would be
        // the same.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Input();
    });
    // The queue is empty and no other thread posts to it, so only the readable pipe can end this
    // wait.
    ASSERT_EQ(queue.Get(message, nullptr, 0, 0), 1);
    later.join();
    EXPECT_EQ(message.message, kInput);
}

TEST_F(MessageQueuePumpTest, InputIsNeverLeftBehindPostsOrALoopThatOnlyPeeks)
{
    Message message;
    EXPECT_FALSE(queue.Peek(message, nullptr, 0, 0, true));
    // A loop drawing frames only peeks and never waits: input still comes in.
    Input();
    // The byte becomes a message only through the pump, so this single peek must have run it.
    ASSERT_TRUE(queue.Peek(message, nullptr, 0, 0, true));
    EXPECT_EQ(message.message, kInput);

    // Work that keeps posting does not hold input back until it is done.
    ASSERT_TRUE(queue.Post(Message{nullptr, kPosted, 0, 0, 0}));
    // Empties the queue again, so that the loop starts with the input and no older posts.
    ASSERT_EQ(queue.Get(message, nullptr, 0, 0), 1);
    Input();
    int taken = 0;
    bool inputTaken = false;
    // Each round posts one message and takes one, so Get never finds the queue empty. A queue that
    // pumped only when empty would go through all 50 rounds without seeing the input.
    for (; taken < 50 && !inputTaken; ++taken) {
        ASSERT_TRUE(queue.Post(Message{nullptr, kPosted, 0, 0, 0}));
        ASSERT_EQ(queue.Get(message, nullptr, 0, 0), 1);
        inputTaken = message.message == kInput;
    }
    EXPECT_TRUE(inputTaken) << "input waited behind " << taken << " posts";
}
