/*
 * Checks that registry watches report changes once, in order, on a separate notification thread,
 * and that closing a watch really ends its callbacks. Tests register a callback, write values and
 * wait on a Recorder, which collects the events under a mutex and wakes the waiting test. To prove
 * that something did not happen, they write to a separate sentinel value afterwards and wait for
 * its callback: delivery is in order, so earlier changes have been dealt with by then. Other tests
 * hold the notification thread inside a callback, or write from a second process or a second
 * Registry on the same folder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <filesystem>
#include <vector>

#include "platform/registry/Registry.h"
#include "tests/support/TempDeviceRoot.h"
#include "tests/support/ThreadState.h"

using namespace platform::registry;
using testsupport::TempDeviceRoot;
using namespace std::chrono_literals;

namespace {

// Generous: waits end as soon as the event arrives.
constexpr auto kPatience = 10s;

// One callback as it arrived. The data is copied because the test reads it later, on another
// thread; present keeps a null data pointer apart from data of length zero, which would both leave
// an empty vector.
struct Event {
    Notification watch;
    std::uintptr_t userData;
    bool present;
    std::vector<std::uint8_t> data;
    std::thread::id thread;
};

// Records every callback of the watches it is given.
class Recorder {
public:
    ChangeCallback Callback()
    {
        // Runs on the notification thread while the test thread reads the events, hence the lock
        // around the list. Callbacks of several watches can share one recorder, since the watch
        // handle is stored with each event.
        return [this](Notification watch, std::uintptr_t user, const std::uint8_t *data, std::uint32_t size) {
            std::lock_guard lock(m_mutex);
            m_events.push_back({watch, user, data != nullptr, std::vector<std::uint8_t>(data, data + size),
                                std::this_thread::get_id()});
            m_changed.notify_all();
        };
    }

    bool WaitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_events.size() >= count; });
    }

    // Waits until watch has fired count times.
    bool WaitFor(Notification watch, size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested before sleeping, so events that came before the call count too.
        // The result is false only if the time runs out first.
        return m_changed.wait_for(lock, kPatience, [&] { return CountLocked(watch) >= count; });
    }

    size_t Count(Notification watch)
    {
        std::lock_guard lock(m_mutex);
        return CountLocked(watch);
    }

    std::vector<Event> Events()
    {
        // The caller gets a copy, so it can go through the events without the lock while new ones
        // are still being added.
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    // The caller must hold m_mutex. It is separate from Count because the wait above tests its
    // condition with the mutex already locked, and locking it again there would deadlock.
    size_t CountLocked(Notification watch) const
    {
        size_t n = 0;
        for (const Event &e : m_events)
            n += e.watch == watch;
        return n;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

// Gives the four bytes of a number in the host's byte order, to compare with callback data; on a
// little-endian machine 4 becomes 04 00 00 00.
std::vector<std::uint8_t> DwordBytes(std::uint32_t v)
{
    std::vector<std::uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

class WatchTest : public ::testing::Test {
protected:
    // A later write to Sentinel proves, once its callback arrived, that every
    // earlier change has been delivered (one thread delivers in order).
    Notification WatchSentinel()
    {
        Notification n = 0;
        EXPECT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"Test", u"Sentinel", recorder.Callback(), 0, n),
                  ERROR_SUCCESS);
        return n;
    }
    void Flush(Notification sentinel)
    {
        // The count is taken before the write; taken afterwards, it could already include the new
        // callback, and the wait would then be for one that never comes.
        const size_t before = recorder.Count(sentinel);
        // The number goes up each time because writing the same data again is no change and would
        // fire nothing: the first flush writes 1, the second 2.
        ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"Sentinel", ++m_sentinel), ERROR_SUCCESS);
        ASSERT_TRUE(recorder.WaitFor(sentinel, before + 1));
    }

    // The order of these two matters: the registry is built from the folder's path, and
    // destruction in reverse order closes it before the folder is deleted.
    TempDeviceRoot root{TempDeviceRoot::Use::Folder};
    Registry reg{root.Path()};
    Recorder recorder;
    std::uint32_t m_sentinel = 0;
};

TEST_F(WatchTest, ChangeFiresOnceOnTheNotificationThread)
{
    // Written before the watch exists, so the value 1 must not be reported; the first event has to
    // carry 2.
    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"Volume", 1), ERROR_SUCCESS);
    Notification watch = 0;
    // Key and value are spelled in another case than in the writes, which checks that a watch
    // matches names without regard to case.
    ASSERT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"TEST", u"volume", recorder.Callback(), 0x1234, watch),
              ERROR_SUCCESS);
    ASSERT_NE(watch, 0u);
    const Notification sentinel = WatchSentinel();

    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"Volume", 2), ERROR_SUCCESS);
    ASSERT_TRUE(recorder.WaitFor(watch, 1));
    // Waiting for one event would not reveal a second one for the same write. After the flush a
    // duplicate would have arrived, so the count below is final.
    Flush(sentinel);

    ASSERT_EQ(recorder.Count(watch), 1u);
    const Event e = recorder.Events().front();
    EXPECT_EQ(e.watch, watch);
    EXPECT_EQ(e.userData, 0x1234u);
    EXPECT_EQ(e.data, DwordBytes(2));
    EXPECT_NE(e.thread, std::this_thread::get_id());

    // Rewriting the same data is no change; each real change is one callback, in order.
    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"Volume", 2), ERROR_SUCCESS);
    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"Volume", 3), ERROR_SUCCESS);
    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"Volume", 4), ERROR_SUCCESS);
    // Another value under the same key must not fire this watch.
    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"Other", 4), ERROR_SUCCESS);
    Flush(sentinel);
    std::vector<std::vector<std::uint8_t>> seen;
    for (const Event &ev : recorder.Events())
        if (ev.watch == watch)
            seen.push_back(ev.data);
    EXPECT_EQ(seen, (std::vector<std::vector<std::uint8_t>>{DwordBytes(2), DwordBytes(3), DwordBytes(4)}));
    EXPECT_EQ(reg.CloseNotification(watch), ERROR_SUCCESS);
    // A closed handle is no longer valid, so closing it twice is reported as an error.
    EXPECT_EQ(reg.CloseNotification(watch), ERROR_INVALID_HANDLE);
}

TEST_F(WatchTest, ValueNotYetCreatedFiresWhenCreatedAndDeleted)
{
    Notification watch = 0;
    // Neither the key nor the value has been written yet, and registering must still succeed.
    ASSERT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"Test\\Not\\There", u"Later", recorder.Callback(), 7, watch),
              ERROR_SUCCESS);
    ASSERT_EQ(reg.SetString(HKEY_CURRENT_USER, u"test\\not\\there", u"LATER", u"hi"), ERROR_SUCCESS);
    ASSERT_TRUE(recorder.WaitFor(watch, 1));
    const std::u16string_view hi(u"hi\0", 3);
    const auto *p = reinterpret_cast<const std::uint8_t *>(hi.data());
    // Two letters and the terminator make three units, so six bytes.
    EXPECT_EQ(recorder.Events()[0].data, std::vector<std::uint8_t>(p, p + 6));

    Key key = Key::Null;
    ASSERT_EQ(reg.OpenKey(HKEY_CURRENT_USER, u"Test\\Not\\There", KEY_READ, key), ERROR_SUCCESS);
    ASSERT_EQ(reg.DeleteValue(key, u"Later"), ERROR_SUCCESS);
    ASSERT_TRUE(recorder.WaitFor(watch, 2));
    // A deletion reaches the callback as a null data pointer.
    EXPECT_FALSE(recorder.Events()[1].present);
    EXPECT_EQ(reg.CloseNotification(watch), ERROR_SUCCESS);
}

// The child is forked before this process opens the registry file: a forked
// child must not inherit SQLite's state for a file it then opens itself.
TEST(RegistryAcrossProcesses, WriteByAnotherProcessIsSeen)
{
    TempDeviceRoot root{TempDeviceRoot::Use::Folder};
    // The pipe holds the child back until the parent has its watch in place; otherwise the write
    // could come first and never be reported.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With its own copy of the write end closed, the child's read returns 0 if the parent ends
        // without sending a byte, and the child exits with 2 instead of waiting forever.
        close(go[1]);
        char byte = 0;
        if (read(go[0], &byte, 1) != 1)
            _exit(2);
        Registry other(root.Path());
        // The leading backslash and the capital in Status differ from the parent's spelling, yet
        // both must name the same value.
        const Status s = other.SetDWORD(HKEY_LOCAL_MACHINE, u"\\Software\\Qxv\\Sonorel_Eng\\information", u"Status", 4);
        // _exit leaves out the exit handlers and buffered output the child inherited from the test
        // program. The code tells a failed write, 1, from a missing start signal, 2.
        _exit(s == ERROR_SUCCESS ? 0 : 1);
    }
    close(go[0]);
    Recorder recorder;
    Registry reg(root.Path());
    Notification watch = 0;
    ASSERT_EQ(reg.NotifyCallback(HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Sonorel_Eng\\information", u"status",
                                 recorder.Callback(), 0, watch),
              ERROR_SUCCESS);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(recorder.WaitFor(watch, 1));
    const auto events = recorder.Events();
    EXPECT_EQ(events[0].data, DwordBytes(4));
    EXPECT_EQ(reg.CloseNotification(watch), ERROR_SUCCESS);
}

TEST_F(WatchTest, ClosedWatchIsNotCalledAgain)
{
    Notification watch = 0;
    ASSERT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"Test", u"V", recorder.Callback(), 0, watch), ERROR_SUCCESS);
    const Notification sentinel = WatchSentinel();
    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"V", 1), ERROR_SUCCESS);
    ASSERT_TRUE(recorder.WaitFor(watch, 1));
    ASSERT_EQ(reg.CloseNotification(watch), ERROR_SUCCESS);
    // This write comes after the close has returned, so the count must stay at 1 even once the
    // sentinel's later callback is in.
    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"V", 2), ERROR_SUCCESS);
    Flush(sentinel);
    EXPECT_EQ(recorder.Count(watch), 1u);
}

TEST_F(WatchTest, WatchClosedFromItsOwnCallbackStops)
{
    // The callback changes these fields on the notification thread while the test thread reads
    // them, so they are atomic. closeResult starts at -1, which tells a close that was never made
    // from a successful one.
    struct Self {
        Registry *reg;
        std::atomic<int> calls{0};
        std::atomic<Status> closeResult{-1};
    } self{&reg};
    Notification watch = 0;
    ASSERT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"Test", u"V",
                                 [](Notification n, std::uintptr_t user, const std::uint8_t *, std::uint32_t) {
                                     auto *s = reinterpret_cast<Self *>(user);
                                     s->calls++;
                                     // This close runs on the thread that delivers callbacks. If
                                     // it waited for the running callback to finish, as a close
                                     // from another thread does, it would wait for itself.
                                     s->closeResult = s->reg->CloseNotification(n);
                                 },
                                 reinterpret_cast<std::uintptr_t>(&self), watch),
              ERROR_SUCCESS);
    const Notification sentinel = WatchSentinel();
    // Both changes are in the log before the thread looks: the second must be dropped.
    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"V", 1), ERROR_SUCCESS);
    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"V", 2), ERROR_SUCCESS);
    Flush(sentinel);
    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"V", 3), ERROR_SUCCESS);
    // The first flush covers the change already logged when the watch closed itself, this one a
    // change written afterwards. Neither may raise the count above 1.
    Flush(sentinel);
    EXPECT_EQ(self.calls.load(), 1);
    EXPECT_EQ(self.closeResult.load(), ERROR_SUCCESS);
}

TEST_F(WatchTest, CloseWaitsForARunningCallback)
{
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, release = false;
    std::atomic<bool> closeReturned{false};
    // Starts as true so that the test fails if the callback never gets as far as its own check.
    bool closedWhileRunning = true;
    Notification watch = 0;
    ASSERT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"Test", u"V",
                                 [&](Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
                                     std::unique_lock lock(m);
                                     entered = true;
                                     cv.notify_all();
                                     // Waiting gives up m, which lets the test thread see entered
                                     // and later set release. The time limit keeps a failed test
                                     // from holding the notification thread forever.
                                     cv.wait_for(lock, kPatience, [&] { return release; });
                                     closedWhileRunning = closeReturned.load();
                                 },
                                 0, watch),
              ERROR_SUCCESS);
    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"V", 1), ERROR_SUCCESS);
    {
        std::unique_lock lock(m);
        // The close must not start before the callback is running, or there would be nothing for
        // it to wait for.
        ASSERT_TRUE(cv.wait_for(lock, kPatience, [&] { return entered; }));
    }
    std::promise<int> closerThread;
    std::thread closer([&] {
        // The thread's kernel id is handed over before the close, because the test thread needs it
        // to see when this thread has blocked.
        closerThread.set_value(testsupport::CurrentThreadKernelId());
        EXPECT_EQ(reg.CloseNotification(watch), ERROR_SUCCESS);
        closeReturned = true;
    });
    // Once the closer waits, the callback checks that it has not returned.
    EXPECT_TRUE(testsupport::WaitUntilBlocked(closerThread.get_future().get()));
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    closer.join();
    EXPECT_TRUE(closeReturned.load());
    // closedWhileRunning is a plain bool written by the callback under m, so it is read under m as
    // well.
    std::lock_guard lock(m);
    EXPECT_FALSE(closedWhileRunning);
}

// A shell always watches a value; with nothing written its notification
// thread must sleep until a write wakes it, rather than look at the registry
// every few milliseconds.
TEST_F(WatchTest, IdleWatchLeavesItsThreadAsleep)
{
    Notification watch = 0;
    ASSERT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"Test", u"V", recorder.Callback(), 0, watch), ERROR_SUCCESS);
    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"V", 1), ERROR_SUCCESS);
    // Once one change has been delivered, the thread is known to be running and has been through a
    // full wake-up before its sleep is examined.
    ASSERT_TRUE(recorder.WaitFor(watch, 1));

    const std::vector<int> threads = testsupport::ThreadsNamed("registry-watch");
    ASSERT_EQ(threads.size(), 1u);
    testsupport::BlockedCall call;
    ASSERT_TRUE(testsupport::WaitUntilBlockedIn(threads[0], call));
    // A poll with a timeout would also look blocked at this moment but would wake again by itself,
    // so the kind of call is checked as well.
    EXPECT_TRUE(testsupport::IsPollWithoutTimeout(call)) << "blocked in system call " << call.number;

    // A thread that sleeps without a timeout must still be woken by a write, so a second change
    // has to come through.
    ASSERT_EQ(reg.SetDWORD(HKEY_CURRENT_USER, u"Test", u"V", 2), ERROR_SUCCESS);
    ASSERT_TRUE(recorder.WaitFor(watch, 2));
    EXPECT_EQ(recorder.Events().back().data, DwordBytes(2));
    EXPECT_EQ(reg.CloseNotification(watch), ERROR_SUCCESS);
}

TEST_F(WatchTest, EveryWatchOfAValueFires)
{
    Notification a = 0, b = 0;
    ASSERT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"Test", u"V", recorder.Callback(), 1, a), ERROR_SUCCESS);
    ASSERT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"Test", u"V", recorder.Callback(), 2, b), ERROR_SUCCESS);
    ASSERT_NE(a, b);
    Key key = Key::Null;
    ASSERT_EQ(reg.CreateKey(HKEY_CURRENT_USER, u"Test", key), ERROR_SUCCESS);
    const std::uint8_t blob[2] = {1, 2};
    // The value is written through a key handle and in lower case, while the watches were
    // registered by path with a capital V; both must still fire.
    ASSERT_EQ(reg.SetValue(key, u"v", REG_BINARY, blob, 2), ERROR_SUCCESS);
    ASSERT_TRUE(recorder.WaitFor(a, 1));
    ASSERT_TRUE(recorder.WaitFor(b, 1));
    EXPECT_EQ(reg.CloseNotification(a), ERROR_SUCCESS);
    EXPECT_EQ(reg.CloseNotification(b), ERROR_SUCCESS);
}

TEST_F(WatchTest, RejectsBadArguments)
{
    // Starts at a value other than 0 to show that a failed registration resets the handle.
    Notification n = 99;
    EXPECT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"Test", u"V", nullptr, 0, n), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(reg.NotifyCallback(Key(12345), u"Test", u"V", recorder.Callback(), 0, n), ERROR_INVALID_HANDLE);
    EXPECT_EQ(reg.CloseNotification(0), ERROR_INVALID_HANDLE);
}

// A watcher that falls so far behind that the changes it missed were pruned
// from the log still reports each watched value that changed, once.
TEST(RegistryWatchBacklog, PrunedChangesAreReportedByValue)
{
    // Thousands of durable writes: only affordable in memory.
    if (!std::filesystem::is_directory("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm";
    TempDeviceRoot root(TempDeviceRoot::Use::Folder, TempDeviceRoot::Storage::Memory);
    // Two registries share one folder: reg owns the watches, and writer makes the changes while
    // the notification thread of reg is held.
    Registry reg(root.Path());
    Registry writer(root.Path());
    Recorder recorder;

    std::mutex m;
    std::condition_variable cv;
    bool entered = false, release = false;
    Notification blocker = 0, target = 0, untouched = 0;
    // This callback stays inside until released, which keeps the one notification thread from
    // reading the log any further.
    ASSERT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"Test", u"Blocker",
                                 [&](Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
                                     std::unique_lock lock(m);
                                     entered = true;
                                     cv.notify_all();
                                     cv.wait_for(lock, kPatience, [&] { return release; });
                                 },
                                 0, blocker),
              ERROR_SUCCESS);
    ASSERT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"Test", u"Target", recorder.Callback(), 0, target), ERROR_SUCCESS);
    ASSERT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"Test", u"Untouched", recorder.Callback(), 0, untouched),
              ERROR_SUCCESS);
    ASSERT_EQ(writer.SetDWORD(HKEY_CURRENT_USER, u"Test", u"Blocker", 1), ERROR_SUCCESS);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, kPatience, [&] { return entered; }));
    }
    // The notification thread is held; bury the target's changes under more
    // changes than the log keeps.
    ASSERT_EQ(writer.SetDWORD(HKEY_CURRENT_USER, u"Test", u"Target", 1), ERROR_SUCCESS);
    ASSERT_EQ(writer.SetDWORD(HKEY_CURRENT_USER, u"Test", u"Target", 2), ERROR_SUCCESS);
    // Each number differs from the one before, so each write is a real change and takes up room in
    // the log.
    for (std::uint32_t i = 0; i < 5000; ++i)
        ASSERT_EQ(writer.SetDWORD(HKEY_CURRENT_USER, u"Test", u"Filler", i), ERROR_SUCCESS);
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(recorder.WaitFor(target, 1));

    // Later changes are reported one by one again.
    Notification sentinel = 0;
    // Registered only now, after the backlog was reported. The same writer sets it after Target,
    // so its callback shows that the change to 3 has been delivered.
    ASSERT_EQ(reg.NotifyCallback(HKEY_CURRENT_USER, u"Test", u"Sentinel", recorder.Callback(), 0, sentinel),
              ERROR_SUCCESS);
    ASSERT_EQ(writer.SetDWORD(HKEY_CURRENT_USER, u"Test", u"Target", 3), ERROR_SUCCESS);
    ASSERT_EQ(writer.SetDWORD(HKEY_CURRENT_USER, u"Test", u"Sentinel", 1), ERROR_SUCCESS);
    ASSERT_TRUE(recorder.WaitFor(sentinel, 1));
    std::vector<std::vector<std::uint8_t>> seen;
    for (const Event &e : recorder.Events()) {
        // Catching up by value must compare the data: a watch whose value was not touched may not
        // fire just because the log has a gap.
        EXPECT_NE(e.watch, untouched);
        if (e.watch == target)
            seen.push_back(e.data);
    }
    // The writes of 1 and 2 were both pruned, so they merge into one callback with the latest
    // data, 2. The 3 was written after the thread caught up and gets a callback of its own.
    EXPECT_EQ(seen, (std::vector<std::vector<std::uint8_t>>{DwordBytes(2), DwordBytes(3)}));
}

} // namespace
