// A registry connection that hands back its cached pages still answers, the same.
#include "platform/registry/Database.h"
#include "platform/registry/Registry.h"
#include "tests/support/FastHeapBytes.h"
#include "tests/support/TempDeviceRoot.h"
#include "tests/support/ThreadState.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <vector>

using namespace platform::registry;

namespace {

// Every byte of a value is i * 7 + 1 modulo 256; 119 gives 834 - 768 = 66. As 7 is odd, no two
// indexes below 256 share a byte, so a value returned under the wrong name would not match.
std::vector<std::uint8_t> ValueBytes(int i)
{
    // Large enough that the values fill many pages.
    return std::vector<std::uint8_t>(1500, std::uint8_t(i * 7 + 1));
}

// Works on Database directly, without a Registry in between: fill, read, measure the cache,
// release it, then read everything again.
TEST(RegistryReleaseMemory, ADatabaseAnswersTheSameAfterItsPagesGo)
{
    const testsupport::TempDeviceRoot root(testsupport::TempDeviceRoot::Use::Folder);
    const std::unique_ptr<Database> db = Database::Open(root.Path() + "/registry.db", nullptr);
    ASSERT_TRUE(db);
    std::int64_t key = 0;
    ASSERT_TRUE(db->CreatePath(Database::kCurrentUser, {u"Software", u"Filled"}, key, nullptr));
    constexpr int kValues = 120;
    for (int i = 0; i < kValues; ++i) {
        const std::string name = "v" + std::to_string(i);
        const std::vector<std::uint8_t> bytes = ValueBytes(i);
        ASSERT_TRUE(db->WriteValue(key, "1\\software\\filled", name, name, 3, bytes.data(), std::uint32_t(bytes.size())));
    }
    // A failed ASSERT in here leaves only the lambda, not the test that calls it.
    const auto readAll = [&] {
        for (int i = 0; i < kValues; ++i) {
            StoredValue value;
            ASSERT_TRUE(db->ReadValue(key, "v" + std::to_string(i), value));
            ASSERT_TRUE(value.present);
            EXPECT_EQ(value.type, 3u);
            EXPECT_EQ(value.data, ValueBytes(i)) << i;
        }
    };
    readAll();
    const std::size_t filled = db->CachedBytes();
    // 120 values of 1500 bytes are 180000 bytes, more than the 163840 asked for here. Without this
    // check a small figure after the release would prove nothing, as the cache might never have
    // been filled.
    ASSERT_GT(filled, std::size_t(40) * 4096) << "the reads went through the page cache";

    db->ReleaseMemory();
    // A remainder is allowed, so the limit is a quarter of the filled size and not zero.
    EXPECT_LT(db->CachedBytes(), filled / 4);
    readAll();
    // The path was created with capitals and is looked up in lower case; it must still lead to the
    // same id after the release.
    std::int64_t again = 0;
    EXPECT_TRUE(db->FindPath(Database::kCurrentUser, {"software", "filled"}, again));
    EXPECT_EQ(again, key);

    // Writes go on as before, and are read back.
    db->ReleaseMemory();
    // Differs from the first "v0" in both length and content (1500 bytes of 1), so an old copy
    // could not pass for it.
    const std::vector<std::uint8_t> changed(10, 0xAB);
    ASSERT_TRUE(db->WriteValue(key, "1\\software\\filled", "v0", "v0", 3, changed.data(), 10));
    StoredValue value;
    ASSERT_TRUE(db->ReadValue(key, "v0", value));
    EXPECT_EQ(value.data, changed);
}

// Covers both ways to release: the static call for the process registry and the member on the
// instance. The same shared pointer is used throughout, so a release must leave the registry open
// and usable.
TEST(RegistryReleaseMemory, TheProcessRegistryAnswersAfterARelease)
{
    const testsupport::TempDeviceRoot root;
    const std::shared_ptr<Registry> registry = Registry::Process();
    ASSERT_TRUE(registry->IsOpen());
    ASSERT_EQ(registry->SetString(Key::CurrentUser, u"Software\\Rest", u"Name", u"still"), ERROR_SUCCESS);
    Registry::ReleaseProcessMemory();
    char16_t text[16] = {};
    ASSERT_EQ(registry->GetString(Key::CurrentUser, u"Software\\Rest", u"Name", text, 16), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"still");
    std::uint32_t number = 0;
    ASSERT_EQ(registry->SetDWORD(Key::CurrentUser, u"Software\\Rest", u"Count", 42), ERROR_SUCCESS);
    registry->ReleaseMemory();
    ASSERT_EQ(registry->GetDWORD(Key::CurrentUser, u"Software\\Rest", u"Count", number), ERROR_SUCCESS);
    EXPECT_EQ(number, 42u);
}

// What the registry kept of its reads goes with the pages: a value read once is
// held, a copy of its bytes beside SQLite's own memory, until the release.
TEST(RegistryReleaseMemory, TheValuesReadGoWithThePages)
{
    const testsupport::TempDeviceRoot root;
    Registry registry(root.Path());
    ASSERT_TRUE(registry.IsOpen());
    Key key{};
    ASSERT_EQ(registry.CreateKey(Key::CurrentUser, u"Software\\Rest", key), ERROR_SUCCESS);
    constexpr std::size_t kLarge = 512 * 1024;
    const std::vector<std::uint8_t> large(kLarge, 0x5A);
    ASSERT_EQ(registry.SetValue(key, u"Large", 3, large.data(), std::uint32_t(kLarge)), ERROR_SUCCESS);
    std::uint32_t size = 0;
    // Asking for the size alone is enough to make the registry keep the value's bytes, and that
    // kept copy is what the figures below measure.
    ASSERT_EQ(registry.QueryValue(key, u"Large", nullptr, nullptr, &size), ERROR_SUCCESS);
    ASSERT_EQ(size, kLarge);

    // The test's own vector is alive at both measurements, so it cancels out of the difference.
    const std::optional<std::size_t> held = testsupport::FastHeapLiveBytes();
    if (!held)
        GTEST_SKIP() << "the sanitizer's heap has no figures of its own";
    const sqlite3_int64 heldBySqlite = sqlite3_memory_used();
    registry.ReleaseMemory();
    const std::size_t after = *testsupport::FastHeapLiveBytes();
    const sqlite3_int64 afterBySqlite = sqlite3_memory_used();
    // The sizes are unsigned, so a heap that had grown would make the subtraction below wrap to a
    // huge number.
    ASSERT_LE(after, *held);
    // Takes SQLite's own drop out of the heap's drop, leaving what the registry itself let go. If
    // the heap fell by 600 KiB and SQLite by 80 KiB, 520 KiB would remain, above the limit of 384
    // KiB. The max keeps a rise in SQLite's use from being counted as memory released.
    const std::int64_t besideSqlite =
        std::int64_t(*held - after) - std::int64_t(std::max<sqlite3_int64>(heldBySqlite - afterBySqlite, 0));
    EXPECT_GE(besideSqlite, std::int64_t(kLarge) * 3 / 4) << "the value read was kept after the release";

    std::vector<std::uint8_t> again(kLarge);
    size = std::uint32_t(kLarge);
    ASSERT_EQ(registry.QueryValue(key, u"Large", nullptr, again.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(again, large);
}

// The watches' thread reads every change; asleep until the next one, it holds none
// of the pages it read, and the next change is still reported with its value.
TEST(RegistryReleaseMemory, TheWatchThreadSleepsWithoutItsCache)
{
    const testsupport::TempDeviceRoot root;
    Registry registry(root.Path());
    ASSERT_TRUE(registry.IsOpen());
    std::mutex mutex;
    std::condition_variable called;
    std::vector<std::vector<std::uint8_t>> seen;
    // Taken inside the first callback, before the thread goes back to sleep, as the figure to
    // compare the sleeping state with.
    sqlite3_int64 heldAfterFirst = 0;
    Notification watch = 0;
    ASSERT_EQ(registry.NotifyCallback(Key::CurrentUser, u"Software\\Rest", u"Last",
                                      [&](Notification, std::uintptr_t, const std::uint8_t *data, std::uint32_t size) {
                                          std::lock_guard lock(mutex);
                                          if (seen.empty())
                                              heldAfterFirst = sqlite3_memory_used();
                                          seen.emplace_back(data, data + size);
                                          called.notify_all();
                                      },
                                      0, watch),
              ERROR_SUCCESS);
    Key key{};
    ASSERT_EQ(registry.CreateKey(Key::CurrentUser, u"Software\\Rest", key), ERROR_SUCCESS);
    // Changes the thread reads (as it reads every change) before the watched one.
    for (int i = 0; i < 120; ++i)
    {
        const std::vector<std::uint8_t> bytes = ValueBytes(i);
        // Gives each of the 120 values its own name: the letter runs through A to Z and the digit
        // counts the rounds, so 0 is FillerA0, 26 is FillerA1 and 119 is FillerP4.
        const std::u16string name = u"Filler" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26);
        ASSERT_EQ(registry.SetValue(key, name, 3, bytes.data(), std::uint32_t(bytes.size())), ERROR_SUCCESS);
    }
    const std::vector<std::uint8_t> first{1, 2, 3};
    ASSERT_EQ(registry.SetValue(key, u"Last", 3, first.data(), 3), ERROR_SUCCESS);
    {
        std::unique_lock lock(mutex);
        // The predicate also covers a callback that ran before the wait began. Seeing the entry
        // under the mutex makes heldAfterFirst readable later without it, as only the first
        // callback writes it.
        ASSERT_TRUE(called.wait_for(lock, std::chrono::seconds(10), [&] { return !seen.empty(); }));
    }

    const std::vector<int> threads = testsupport::ThreadsNamed("registry-watch");
    ASSERT_EQ(threads.size(), 1u);
    testsupport::BlockedCall call;
    // Memory may be measured only once the thread is really asleep. A poll without a timeout also
    // means that it will not wake by itself during the measurement.
    ASSERT_TRUE(testsupport::WaitUntilBlockedIn(threads[0], call));
    ASSERT_TRUE(testsupport::IsPollWithoutTimeout(call));
    // SQLite counts memory for the whole process, so the registry's other connections are in both
    // figures; the drop of at least 60 KiB is what the sleeping thread must account for.
    EXPECT_LE(sqlite3_memory_used(), heldAfterFirst - 60 * 1024) << "the watch thread kept its cache while it slept";

    // Shorter than the first value and with other bytes, so a repeated report of the old one would
    // be noticed.
    const std::vector<std::uint8_t> second{4, 5};
    ASSERT_EQ(registry.SetValue(key, u"Last", 3, second.data(), 2), ERROR_SUCCESS);
    std::unique_lock lock(mutex);
    ASSERT_TRUE(called.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen[0], first);
    EXPECT_EQ(seen[1], second);
    EXPECT_EQ(registry.CloseNotification(watch), ERROR_SUCCESS);
}

} // namespace
