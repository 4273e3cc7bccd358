/*
 * Checks that ProcessSlot gives one atomic pointer cell per name, empty at first, and that the
 * cell is found again by the text of the name, even when several threads ask for it first.
 */
#include "platform/process/ProcessSlot.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using platform::process::ProcessSlot;

TEST(ProcessSlot, OneCellPerNameStartingEmpty)
{
    std::atomic<void *> &a = ProcessSlot("ProcessSlotTest/a");
    std::atomic<void *> &b = ProcessSlot("ProcessSlotTest/b");
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.load(), nullptr);

    int value = 0;
    a.store(&value);
    // Looked up again, with a name that is equal but not the same storage.
    const std::string name = std::string("ProcessSlotTest/") + "a";
    EXPECT_EQ(&ProcessSlot(name), &a);
    EXPECT_EQ(ProcessSlot(name).load(), &value);
    EXPECT_EQ(b.load(), nullptr);
    // The cell outlives this test, so the pointer to the local value is taken out.
    a.store(nullptr);
}

TEST(ProcessSlot, ConcurrentFirstUseYieldsOneCell)
{
    constexpr int threads = 8;
    std::vector<std::atomic<void *> *> seen(threads);
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&seen, i] { seen[i] = &ProcessSlot("ProcessSlotTest/race"); });
    for (auto &t : pool)
        t.join();
    // A set keeps equal addresses once, so size 1 means all eight threads got the same cell.
    EXPECT_EQ(std::set(seen.begin(), seen.end()).size(), 1u);
}
