/*
 * Exercises a typed value laid over one registry entry: converting on read, writing back, watching
 * for changes and handing them to the UI thread. A change travels from the registry's callback
 * into the dispatcher's queue under the value's own dispatch id, and handlers run when the queue
 * is processed. Many tests stop between those two steps, waiting for the posts without running
 * them, to see what happens to queued changes. A dispatcher has to be registered before a value is
 * constructed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "platform/registry/RegistryApi.h"
#include "services/machine_status/registryvalue/PlainConversions.h"
#include "services/machine_status/registryvalue/RegistryValue.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/TraceCollector.h"

using namespace Trelin::Services;
namespace reg = platform::registry;

namespace {

// Makes a new key object at each call. Tests that want several values on the same key object call
// it once and share the pointer.
std::shared_ptr<RegistryKey> Key(const char16_t *path, reg::Key root = reg::HKEY_CURRENT_USER)
{
    return std::make_shared<RegistryKey>(root, Bstrlib::BString(path));
}

// The setter is passed as a plain function and cannot carry state, so its count is global and the
// test that uses it starts by clearing it.
int g_setterCalls = 0;
void CountingSetter(const std::uint32_t &)
{
    ++g_setterCalls;
}

struct Fired {
    int count = 0;
    void Run() { ++count; }
};

class RegistryValueTest : public ::testing::Test {
protected:
    ContentDeviceRoot root;
    TestUiDispatcher ui;
};

TEST_F(RegistryValueTest, PlainNumberOfAMissingKeyReadsZeroUntilWritten)
{
    RegistryValue<std::uint32_t> value(Key(u"Test\\Missing"), u"Number", &RawDword, &ReplaceRawDword);
    // Reading a missing entry gives zero and does not create it, as the next line shows.
    EXPECT_EQ(value.GetValue(), 0u);
    EXPECT_FALSE(value.GetExists());
    value.SetValue(7);
    EXPECT_TRUE(value.GetExists());
    EXPECT_EQ(value.GetValue(), 7u);
    std::uint32_t stored = 0;
    // Asks the registry directly, so the number is known to be stored and not merely remembered by
    // the value.
    EXPECT_EQ(reg::GetDWORD(reg::HKEY_CURRENT_USER, u"Test\\Missing", u"Number", stored), reg::ERROR_SUCCESS);
    EXPECT_EQ(stored, 7u);
}

TEST_F(RegistryValueTest, StringReadsItsDefaultWhileMissing)
{
    auto key = Key(u"Test");
    RegistryValue<Bstrlib::BString> empty(key, u"Text", &RawString, &ReplaceRawString);
    EXPECT_EQ(empty.GetValue(), u"");
    // Same key and name as the value above, but with a default and no way to write. Both give
    // their own default while the entry is missing, and the stored text once the other has written
    // it.
    RegistryValue<Bstrlib::BString> fallback(key, u"Text", &RawString, nullptr, nullptr, Bstrlib::BString(u"fallback"));
    EXPECT_EQ(fallback.GetValue(), u"fallback");
    empty.SetValue(Bstrlib::BString(u"stored"));
    EXPECT_EQ(fallback.GetValue(), u"stored");

    // A key whose open failed is not tried again by reads until a change
    // notification reopens it.
    RegistryValue<Bstrlib::BString> late(Key(u"Test\\Late"), u"Text", &RawString, &ReplaceRawString);
    Fired fired;
    late.OnValueChanged.Connect(&fired, &Fired::Run);
    EXPECT_EQ(late.GetValue(), u"");
    ASSERT_EQ(reg::SetString(reg::HKEY_CURRENT_USER, u"Test\\Late", u"Text", u"now"), reg::ERROR_SUCCESS);
    EXPECT_EQ(late.GetValue(), u"");
    ASSERT_TRUE(ui.RunUntil([&] { return fired.count == 1; }));
    EXPECT_EQ(late.GetValue(), u"now");
}

TEST_F(RegistryValueTest, TheFirstHandlerStartsOneWatchThatOutlivesItsHandlers)
{
    RegistryValue<std::uint32_t> value(Key(u"Test"), u"Watched", &RawDword, &ReplaceRawDword);
    EXPECT_FALSE(value.IsWatching());
    int first = 0, second = 0;
    auto a = [&] { ++first; };
    auto b = [&] { ++second; };
    // Connect wants an object and a member function, so each lambda is wrapped in one.
    struct Counter {
        std::function<void()> f;
        void Run() { f(); }
    } ca{a}, cb{b};
    value.OnValueChanged.Connect(&ca, &Counter::Run);
    EXPECT_TRUE(value.IsWatching());
    value.OnValueChanged.Connect(&cb, &Counter::Run);

    // A single write has to reach both handlers through the one watch.
    value.SetValue(1);
    ASSERT_TRUE(ui.RunUntil([&] { return first == 1 && second == 1; }));

    value.OnValueChanged.Disconnect(&ca, &Counter::Run);
    value.OnValueChanged.Disconnect(&cb, &Counter::Run);
    // Removing the last handler does not end the watch. Connecting again goes on with it, and only
    // the handler that came back counts the second write.
    EXPECT_TRUE(value.IsWatching());
    value.OnValueChanged.Connect(&ca, &Counter::Run);
    value.SetValue(2);
    ASSERT_TRUE(ui.RunUntil([&] { return first == 2; }));
    EXPECT_EQ(second, 1);
}

// Waits until n more entries were posted to the UI dispatcher, running none.
bool WaitForPosts(TestUiDispatcher &ui, std::size_t before, std::size_t n)
{
    // Notifications arrive on their own time, so the caller notes the count before writing and
    // waits here for it to grow. The deadline turns a lost post into a failed test instead of a
    // hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ui.Wakes() < before + n && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return ui.Wakes() >= before + n;
}

TEST_F(RegistryValueTest, DestroyingAValueDropsItsQueuedChanges)
{
    auto key = Key(u"Test");
    // A second value on the same entry does the writing. It has no handler and so posts nothing,
    // which means the two posts awaited below both belong to the doomed value.
    RegistryValue<std::uint32_t> writer(key, u"Doomed", &RawDword, &ReplaceRawDword);
    Fired fired;
    // Created with new so that it can be destroyed at an exact point: after its changes were
    // queued and before they are run.
    auto *doomed = new RegistryValue<std::uint32_t>(key, u"Doomed", &RawDword, &ReplaceRawDword);
    doomed->OnValueChanged.Connect(&fired, &Fired::Run);
    const std::size_t before = ui.Wakes();
    writer.SetValue(1);
    writer.SetValue(2);
    ASSERT_TRUE(WaitForPosts(ui, before, 2));
    delete doomed;
    // An entry still in the queue would now call into a deleted object; a count of zero shows that
    // the destructor took them out.
    ui.Get().ProcessAll();
    EXPECT_EQ(fired.count, 0);
}

// A value that never watched posted nothing, so going it leaves the dispatcher alone:
// the sync refresh makes and drops its values on a thread of its own, which may end
// after the dispatcher has gone. Here an entry queued under the value's number stays.
TEST_F(RegistryValueTest, AValueThatNeverWatchedLeavesTheDispatcherAlone)
{
    auto *unwatched = new RegistryValue<std::uint32_t>(Key(u"Test"), u"Unwatched", &RawDword, &ReplaceRawDword);
    // Writing does not start a watch; only connecting a handler does.
    unwatched->SetValue(3);
    bool ran = false;
    // Posted under the value's own dispatch id. A destructor that cleared that id without having
    // watched would remove this entry too, and ran would stay false.
    ui.Get().Post(unwatched->GetDispatchId(), [&ran] { ran = true; });
    delete unwatched;
    ui.Get().ProcessAll();
    EXPECT_TRUE(ran);
}

TEST_F(RegistryValueTest, TwoWritesBeforeTheUiThreadRunsFireTwice)
{
    auto key = Key(u"Test");
    RegistryValue<std::uint32_t> value(key, u"Pair", &RawDword, &ReplaceRawDword);
    Fired fired;
    value.OnValueChanged.Connect(&fired, &Fired::Run);
    const std::size_t before = ui.Wakes();
    value.SetValue(10);
    value.SetValue(11);
    ASSERT_TRUE(WaitForPosts(ui, before, 2));
    EXPECT_EQ(fired.count, 0); // nothing fires off the UI thread
    ui.Get().ProcessAll();
    // Changes are not merged: writing 10 and then 11 queues two entries, and each of them fires.
    EXPECT_EQ(fired.count, 2);
}

TEST_F(RegistryValueTest, ASetterWithoutUnconverterWritesNothing)
{
    g_setterCalls = 0;
    // With a setter and no unconverter, SetValue calls the setter once and stores nothing itself.
    // This setter only counts, so the entry remains missing.
    RegistryValue<std::uint32_t> value(Key(u"Test"), u"SetterOnly", &RawDword, nullptr, &CountingSetter);
    value.SetValue(5);
    EXPECT_EQ(g_setterCalls, 1);
    EXPECT_FALSE(value.GetExists());
}

TEST_F(RegistryValueTest, AReadOnlyValueTracesTheMissingWriterAndChangesNothing)
{
    testsupport::TraceCollector trace;
    // Stored as a number and read as a bool, with neither an unconverter nor a setter, so SetValue
    // has no way to turn the bool into something to store.
    RegistryValue<std::uint32_t, bool> value(Key(u"Test"), u"ReadOnly", &NonZeroFromRaw);
    value.SetValue(true);
    EXPECT_FALSE(value.GetExists());
    EXPECT_TRUE(trace.Contains(u"ASSERT FAIL! [DISABLE ASSERTS BEFORE SHIP] - _unconverter != NULL || _setter != NULL"))
        << trace.Text();

    // The plain number stays silent.
    testsupport::TraceCollector quiet;
    testsupport::DebugCapture debug;
    // No writer here either, but the value has the same type as the stored number. In that case
    // nothing is written and nothing is reported, neither in the trace nor in the debug output.
    RegistryValue<std::uint32_t> plain(Key(u"Test"), u"Plain", &RawDword);
    plain.SetValue(3);
    EXPECT_FALSE(quiet.Contains(u"ASSERT FAIL"));
    EXPECT_FALSE(debug.Contains(u"ASSERT FAIL"));
    EXPECT_FALSE(plain.GetExists());
}

// An unconverter receives the stored data and the new value and returns what to store. This one
// replaces the old data entirely.
BinaryRegistryData CopyBinary(const BinaryRegistryData &current, const BinaryRegistryData &value)
{
    (void)current;
    return value;
}
BinaryRegistryData SameBinary(const BinaryRegistryData &raw)
{
    return raw;
}

TEST_F(RegistryValueTest, ABinaryValueIsNotCreatedAndTheFailedWriteIsLogged)
{
    testsupport::DebugCapture debug;
    RegistryValue<BinaryRegistryData> value(Key(u"Test"), u"Blob", &SameBinary, &CopyBinary);
    const std::uint8_t bytes[2] = {1, 2};
    value.SetValue(BinaryRegistryData(bytes, 2));
    // The failed write shows only in the log, which names the entry; SetValue does not throw.
    EXPECT_FALSE(value.GetExists());
    EXPECT_TRUE(debug.Contains(u"RegistryValue::SetValue could not write \"Blob\""));
}

TEST_F(RegistryValueTest, AChangeWithoutUiDispatcherIsDroppedQuietly)
{
    auto key = Key(u"Test");
    RegistryValue<std::uint32_t> value(key, u"Orphan", &RawDword, &ReplaceRawDword);
    Fired fired;
    value.OnValueChanged.Connect(&fired, &Fired::Run);
    // A second watch registered later on the same value proves, when it is
    // called, that the value's own callback has already run.
    std::mutex mutex;
    std::condition_variable arrived;
    bool sentinel = false;
    reg::Notification watch = 0;
    ASSERT_EQ(reg::NotifyCallback(reg::HKEY_CURRENT_USER, u"Test", u"Orphan",
                                  [&](reg::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
                                      std::lock_guard lock(mutex);
                                      sentinel = true;
                                      arrived.notify_all();
                                  },
                                  0, watch),
              reg::ERROR_SUCCESS);
    // Taken away after the watch has started and before the write, so the callback finds no
    // dispatcher to post to.
    CThreadDispatcher::Unregister();
    value.SetValue(1);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return sentinel; }));
    }
    // Closed while the mutex and the condition its callback uses still exist.
    reg::CloseNotification(watch);
    CThreadDispatcher::Register(&ui.Get());
    // With the dispatcher back, any change that had been kept for later would be delivered here.
    ui.Get().ProcessAll();
    EXPECT_EQ(fired.count, 0);
}

TEST_F(RegistryValueTest, ValuesMadeOnTwoThreadsAtOnceTakeDistinctIds)
{
    constexpr int kPerThread = 200;
    // One list for each thread, so neither needs a lock.
    std::vector<std::uint32_t> ids[2];
    auto make = [&](int slot) {
        auto key = Key(u"Test");
        for (int i = 0; i < kPerThread; ++i) {
            // Each value is gone before the next one is made, so the test also rules out that an
            // id is handed out again after its owner's end.
            RegistryValue<std::uint32_t> value(key, u"Id", &RawDword);
            ids[slot].push_back(value.GetDispatchId());
        }
    };
    std::thread other(make, 1);
    make(0);
    other.join();
    std::set<std::uint32_t> all(ids[0].begin(), ids[0].end());
    all.insert(ids[1].begin(), ids[1].end());
    // The set drops duplicates: 2 * 200 values must leave 400 ids, and one clash would make it
    // 399.
    EXPECT_EQ(all.size(), std::size_t(2 * kPerThread));
}

TEST(RegistryValueWithoutDispatcher, ConstructionThrows)
{
    ContentDeviceRoot root;
    // The case depends on no dispatcher being registered, which is why it does not use the
    // fixture. One left over from an earlier test would let the construction succeed.
    ASSERT_EQ(CThreadDispatcher::Find(), nullptr);
    EXPECT_THROW(RegistryValue<std::uint32_t>(Key(u"Test"), u"X", &RawDword), std::exception);
}

} // namespace
