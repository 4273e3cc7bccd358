// A change watch hands back what its connection cached while it sleeps between
// commits, and the next commit is still reported and read through it, the same.
#include "platform/pim/ChangeWatch.h"
#include "tests/support/TempDeviceRoot.h"
#include "tests/support/ThreadState.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::pim::ChangeWatch;

struct Look {
    sqlite3_int64 total = 0;
    sqlite3_int64 rows = 0;
    sqlite3_int64 heldAfter = 0; // SQLite's memory in the process once the callback read
};

void Exec(sqlite3 *db, const std::string &sql) { ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db); }

// Until the thread sleeps with nothing due: after a few looks at short intervals
// (writes that showed no commit yet), a poll with no time-out.
bool WaitUntilAsleep(int thread)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    testsupport::BlockedCall call;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!testsupport::WaitUntilBlockedIn(thread, call))
            return false;
        if (testsupport::IsPollWithoutTimeout(call))
            return true;
        std::this_thread::yield();
    }
    return false;
}

TEST(ChangeWatchRelease, TheWatchSleepsWithoutItsCacheAndStillReads)
{
    const testsupport::TempDeviceRoot root(testsupport::TempDeviceRoot::Use::Folder);
    const std::string path = root.Path() + "/watched.db";
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
    sqlite3_busy_timeout(writer, 5000);
    Exec(writer, "PRAGMA journal_mode=WAL; CREATE TABLE filler(data BLOB); CREATE TABLE marks(n INTEGER);");
    // Enough rows that a full read fills many pages of the watch's cache.
    Exec(writer, "WITH RECURSIVE i(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM i WHERE n < 200)"
                 " INSERT INTO filler SELECT zeroblob(1000) FROM i;");

    std::mutex mutex;
    std::condition_variable called;
    std::vector<Look> looks;
    ChangeWatch watch(path, "release-watch", [&](sqlite3 *db) {
        Look look;
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT sum(length(data)), (SELECT count(*) FROM marks) FROM filler", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            look.total = sqlite3_column_int64(statement, 0);
            look.rows = sqlite3_column_int64(statement, 1);
        }
        sqlite3_finalize(statement);
        look.heldAfter = sqlite3_memory_used();
        std::lock_guard lock(mutex);
        looks.push_back(look);
        called.notify_all();
    });
    ASSERT_TRUE(watch.IsReady());
    watch.Start();

    const auto commit = [&](int mark) {
        Exec(writer, "INSERT INTO marks VALUES(" + std::to_string(mark) + ")");
        ChangeWatch::Announce(path);
        std::unique_lock lock(mutex);
        return called.wait_for(lock, std::chrono::seconds(30), [&] { return int(looks.size()) >= mark; });
    };
    ASSERT_TRUE(commit(1));
    // The callback's read filled the watch's cache (more than SQLite's first block of
    // pages); asleep until the next commit, the watch holds none of it.
    const std::vector<int> threads = testsupport::ThreadsNamed("release-watch");
    ASSERT_EQ(threads.size(), 1u);
    ASSERT_TRUE(WaitUntilAsleep(threads[0]));
    EXPECT_LE(sqlite3_memory_used(), looks[0].heldAfter - 100 * 1024) << "the watch kept its cache while it slept";

    ASSERT_TRUE(commit(2)) << "a commit after the release was not reported";
    sqlite3_close(writer);
    std::lock_guard lock(mutex);
    for (const Look &look : looks)
        EXPECT_EQ(look.total, 200 * 1000);
    EXPECT_EQ(looks[0].rows, 1);
    EXPECT_EQ(looks[1].rows, 2);
}

} // namespace
