/*
 * Exercises the window layer end to end: class registration, creation and destruction, sends and
 * posts within and across threads, timers, registered message numbers, lookup, user data and
 * packed coordinates. Most tests register a TestClass whose RecordingProc appends every message to
 * one process-wide list, then read that list with TakeReceived, which also empties it, so an
 * expectation covers just what came since the last take. Where another thread owns a window,
 * promises hand its handle or thread id to the test, and the thread is joined before the test
 * ends.
 */
#include "WindowTestSupport.h"
#include "tests/support/ThreadState.h"

#include <gtest/gtest.h>

#include <future>
#include <algorithm>
#include <thread>

using namespace windowtest;

namespace {

// Messages are taken without being dispatched, so whatever is left in the calling thread's queue
// runs no procedure and does not reach the next test on that thread.
void DrainQueue()
{
    Message message;
    while (PeekMessage(message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Keeps the order of arrival, so comparing the result with a whole vector also fails on an extra,
// missing or reordered message.
std::vector<UINT> MessagesOf(const std::vector<Received> &received)
{
    std::vector<UINT> messages;
    for (const auto &r : received)
        messages.push_back(r.message);
    return messages;
}

TEST(WindowTest, CreateSendsCreateAndCloseDestroysThroughTheDefaultProcedure)
{
    TestClass cls(u"LifeClass");
    HWND window = CreateWindow(cls.Name());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindow(window));
    // The TestClass constructor emptied the list, so it holds just what creating this window sent.
    EXPECT_EQ(MessagesOf(TakeReceived()), std::vector<UINT>{WM_CREATE});

    // RecordingProc notes the close and passes it to DefWindowProc, which destroys the window
    // before the send returns; that is why WM_DESTROY is already in the list after it.
    EXPECT_EQ(SendMessage(window, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(MessagesOf(TakeReceived()), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessage(window, WM_USER, 0, 0)) << "a gone window takes no posts";
    // A live window would answer 8, twice the 4 passed in. The 0 here and the empty list below
    // show that no procedure ran.
    EXPECT_EQ(SendMessage(window, WM_USER + 1, 4, 0), 0);
    EXPECT_EQ(DispatchMessage(Message{window, WM_USER + 1, 4, 0, 0}), 0);
    EXPECT_TRUE(TakeReceived().empty());
}

// Answering -1 to WM_CREATE makes CreateWindow return null. The refusal comes before
// RecordingProc, so the refused creation is not recorded; other messages take the usual path.
LRESULT RefusingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
        return -1;
    return RecordingProc(window, message, wParam, lParam);
}

TEST(WindowTest, ClassesAreNeededOnceAndAProcedureCanRefuseAWindow)
{
    EXPECT_EQ(CreateWindow(u"NoSuchClass"), nullptr);
    TestClass refusing(u"RefusingClass", RefusingProc);
    EXPECT_FALSE(RegisterClass(u"refusingclass", RecordingProc)) << "class names ignore case";
    EXPECT_EQ(CreateWindow(refusing.Name()), nullptr);
    EXPECT_EQ(FindWindow(refusing.Name()), nullptr);

    TestClass cls(u"BusyClass");
    HWND window = CreateWindow(cls.Name());
    EXPECT_FALSE(UnregisterClass(cls.Name())) << "a class with windows stays";
    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClass(cls.Name()));
    // Registered again under the same name, which shows the name is free once its class is gone
    // and leaves cls a class to remove in its destructor.
    EXPECT_TRUE(RegisterClass(cls.Name(), RecordingProc));
}

TEST(WindowTest, SendRunsOnTheOwningThreadAndReturnsItsResult)
{
    TestClass cls(u"SendClass");
    HWND local = CreateWindow(cls.Name());
    EXPECT_EQ(SendMessage(local, WM_USER + 1, 5, 0), 10);
    // Drops the local send from the list. It has the same message number but ran on this thread,
    // so the thread check further down would fail on it.
    TakeReceived();

    std::promise<std::pair<HWND, uint32_t>> made;
    std::thread owner([&] {
        HWND window = CreateWindow(cls.Name());
        made.set_value({window, GetCurrentThreadId()});
        Message message;
        // Waiting here is what lets this thread answer the send from the test; WM_QUIT makes
        // GetMessage return 0 and ends the loop.
        while (GetMessage(message) > 0)
            DispatchMessage(message);
        DestroyWindow(window);
    });
    const auto [remote, ownerThread] = made.get_future().get();
    EXPECT_EQ(SendMessage(remote, WM_USER + 1, 21, 0), 42);
    PostThreadMessage(ownerThread, WM_QUIT, 0, 0);
    owner.join();

    bool seen = false;
    for (const auto &r : TakeReceived()) {
        if (r.message == WM_USER + 1) {
            EXPECT_EQ(r.thread, ownerThread);
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
    // The owner destroyed its window after the loop, so the call gives 0 and not the doubled 2.
    EXPECT_EQ(SendMessage(remote, WM_USER + 1, 1, 0), 0) << "the owner's windows ended with it";
    DestroyWindow(local);
}

TEST(WindowTest, SendToAThreadThatEndsWithoutAnsweringReturnsZero)
{
    TestClass cls(u"SilentClass");
    std::promise<HWND> made;
    std::promise<void> release;
    std::thread owner([&] {
        made.set_value(CreateWindow(cls.Name()));
        release.get_future().wait(); // never takes a message
    });
    HWND window = made.get_future().get();
    std::promise<int> senderThread;
    // The launch policy matters: a deferred call would not send until sender.get(), when the owner
    // has already ended. The thread id is published before the send, as the send itself blocks.
    auto sender = std::async(std::launch::async, [window, &senderThread] {
        senderThread.set_value(testsupport::CurrentThreadKernelId());
        return SendMessage(window, WM_USER + 1, 3, 0);
    });
    // The owner ends while the send waits for it.
    ASSERT_TRUE(testsupport::WaitUntilBlocked(senderThread.get_future().get()));
    // Released only once the sender is seen blocked. Released earlier, the owner could be gone
    // before the send began, and the test would merely cover a send to a dead window.
    release.set_value();
    owner.join();
    EXPECT_EQ(sender.get(), 0);
}

// Filled without a lock: TickProc runs on the thread that dispatches the tick, and the tests read
// the list on that thread or after joining it. It outlives a test, so each timer test clears it
// first.
std::vector<std::pair<uintptr_t, uint32_t>> g_ticks;

void TickProc(HWND, UINT message, uintptr_t id, uint32_t)
{
    EXPECT_EQ(message, WM_TIMER);
    g_ticks.push_back({id, GetCurrentThreadId()});
}

TEST(WindowTest, TimersTickOnTheThreadThatSetThem)
{
    TestClass cls(u"TimerClass");
    g_ticks.clear();
    std::promise<uint32_t> timerThread;
    std::thread owner([&] {
        timerThread.set_value(GetCurrentThreadId());
        HWND window = CreateWindow(cls.Name());
        // With no window and id 0 the timer gets an id of its own, which must be kept to kill it.
        // The window's timer below keeps the id 7 it asked for and has no procedure, so its ticks
        // go to the window's.
        const uintptr_t threadTimer = SetTimer(nullptr, 0, 5, TickProc);
        EXPECT_NE(threadTimer, 0u);
        EXPECT_EQ(SetTimer(window, 7, 5, nullptr), 7u);
        bool windowTick = false;
        Message message;
        // Runs until the window has had one tick and TickProc two. TickProc is called from
        // DispatchMessage, so taking a message without dispatching it would never raise the count.
        while ((!windowTick || g_ticks.size() < 2) && GetMessage(message) > 0) {
            if (message.message == WM_TIMER && message.hwnd == window) {
                EXPECT_EQ(message.wParam, 7u);
                windowTick = true;
            }
            DispatchMessage(message);
        }
        EXPECT_TRUE(KillTimer(nullptr, threadTimer));
        EXPECT_TRUE(KillTimer(window, 7));
        EXPECT_FALSE(KillTimer(window, 7));
        for (const auto &[id, thread] : g_ticks)
            EXPECT_EQ(id, threadTimer);
        DestroyWindow(window);
    });
    const uint32_t expected = timerThread.get_future().get();
    owner.join();
    ASSERT_GE(g_ticks.size(), 2u);
    for (const auto &[id, thread] : g_ticks)
        EXPECT_EQ(thread, expected);
    const auto received = TakeReceived();
    EXPECT_TRUE(std::any_of(received.begin(), received.end(),
                            [](const Received &r) { return r.message == WM_TIMER && r.wParam == 7; }));
}

TEST(WindowTest, AKilledTimersTakenTickAndAForgedTimerMessageCallNothing)
{
    g_ticks.clear();
    const uintptr_t id = SetTimer(nullptr, 0, 1, TickProc);
    Message tick;
    do {
        ASSERT_EQ(GetMessage(tick), 1);
    } while (tick.message != WM_TIMER);
    EXPECT_EQ(tick.wParam, id);
    // The tick carries its procedure's address, so the message taken here still names TickProc
    // after the timer is killed. Dispatching it must nevertheless call nothing.
    EXPECT_EQ(tick.lParam, reinterpret_cast<LPARAM>(&TickProc));
    EXPECT_TRUE(KillTimer(nullptr, id));
    DispatchMessage(tick);
    EXPECT_TRUE(g_ticks.empty());

    // A real procedure address with an id that belongs to no live timer of this test: the address
    // alone must not be enough for a call.
    PostMessage(nullptr, WM_TIMER, 99, reinterpret_cast<LPARAM>(&TickProc));
    Message forged;
    ASSERT_TRUE(PeekMessage(forged, nullptr, 0, 0, PM_REMOVE));
    DispatchMessage(forged);
    EXPECT_TRUE(g_ticks.empty());
    DrainQueue();
}

TEST(WindowTest, TimersOnlyForWindowsOfTheCallingThread)
{
    TestClass cls(u"ForeignTimerClass");
    std::promise<HWND> made;
    std::promise<void> done;
    std::thread owner([&] {
        made.set_value(CreateWindow(cls.Name()));
        done.get_future().wait();
    });
    HWND window = made.get_future().get();
    ASSERT_TRUE(IsWindow(window));
    // The owner is held waiting so that its window still exists; the 0 therefore comes from the
    // window belonging to another thread, not from a dead handle.
    EXPECT_EQ(SetTimer(window, 1, 10, nullptr), 0u);
    done.set_value();
    owner.join();
}

TEST(WindowTest, RegisteredMessageNumbersAreStablePerName)
{
    const UINT ping = RegisterWindowMessage(u"WMTrelinAppPing");
    const UINT notify = RegisterWindowMessage(u"SHWMAppNotify");
    EXPECT_GE(ping, kFirstRegisteredMessage);
    EXPECT_GE(notify, kFirstRegisteredMessage);
    EXPECT_NE(ping, notify);
    EXPECT_EQ(RegisterWindowMessage(u"WMTrelinAppPing"), ping);
    EXPECT_EQ(RegisterWindowMessage(u"wmtrelinappping"), ping);
    UINT fromThread = 0;
    std::thread([&] { fromThread = RegisterWindowMessage(u"SHWMAppNotify"); }).join();
    EXPECT_EQ(fromThread, notify);
    EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

TEST(WindowTest, FindWindowByClassAndTitle)
{
    TestClass first(u"FindFirst");
    TestClass second(u"FindSecond");
    HWND a = CreateWindow(first.Name(), {.title = u"Start"});
    HWND b = CreateWindow(second.Name(), {.title = u"Other"});
    HWND c = CreateWindow(second.Name(), {.title = u"Third"});

    EXPECT_EQ(FindWindow(u"FindFirst"), a);
    EXPECT_EQ(FindWindow(u"findsecond"), b) << "class names ignore case; the oldest wins";
    EXPECT_EQ(FindWindow(u"FindSecond", u"Third"), c);
    // Both conditions must match one window: a window titled Start exists, but it is of the other
    // class.
    EXPECT_EQ(FindWindow(u"FindSecond", u"Start"), nullptr);
    EXPECT_EQ(FindWindow(u"FindNone"), nullptr);

    std::thread([&] { EXPECT_EQ(FindWindow(u"FindFirst"), a); }).join();
    DestroyWindow(b);
    // With b gone, c is the oldest window left of its class.
    EXPECT_EQ(FindWindow(u"FindSecond"), c);
    DestroyWindow(a);
    DestroyWindow(c);
    EXPECT_EQ(FindWindow(u"FindFirst"), nullptr);
}

TEST(WindowTest, UserDataTravelsWithTheWindow)
{
    TestClass cls(u"DataClass");
    HWND window = CreateWindow(cls.Name());
    EXPECT_EQ(GetWindowUserData(window), 0);
    EXPECT_TRUE(SetWindowUserData(window, 1234));
    EXPECT_EQ(GetWindowUserData(window), 1234);
    DestroyWindow(window);
    EXPECT_FALSE(SetWindowUserData(window, 1));
    EXPECT_EQ(GetWindowUserData(window), 0);
}

TEST(WindowTest, RenderRequestIsAnOrdinaryPost)
{
    TestClass cls(u"RenderClass");
    HWND window = CreateWindow(cls.Name());
    int movie = 0;
    ASSERT_TRUE(PostMessage(window, 1933, 0, reinterpret_cast<LPARAM>(&movie)));
    Message message;
    ASSERT_EQ(GetMessage(message), 1);
    EXPECT_EQ(message.message, 1933u);
    EXPECT_EQ(reinterpret_cast<int *>(message.lParam), &movie);
    DestroyWindow(window);
}

TEST(WindowTest, PointParametersPackSignedSixteenBitCoordinates)
{
    // The low 16 bits hold x and the high 16 bits y: 479 is 0x01DF and 639 is 0x027F, giving
    // 0x027F01DF. Each half is read back as signed, so 0xFFFF gives -1 and not 65535, and a
    // negative x must not spill into y.
    struct Case {
        int x, y;
        LPARAM packed;
    } cases[] = {
        {0, 0, 0}, {10, 20, 0x0014000A}, {-1, 5, 0x0005FFFF}, {3, -2, static_cast<LPARAM>(0xFFFE0003u)}, {479, 639, 0x027F01DF},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MakePointParam(c.x, c.y), c.packed) << c.x << "," << c.y;
        EXPECT_EQ(PointParamX(c.packed), c.x);
        EXPECT_EQ(PointParamY(c.packed), c.y);
    }
}

} // namespace
