/*
 * Checks that a pool keeps freed blocks of one size for reuse, up to a bound, and does not keep
 * others. The tests read the spare count after frees to see which blocks stayed, and the last one
 * reaches the pool through an allocator.
 */
#include "foundation/DispatchEntryPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DispatchEntryPool, GivenBackBlocksOfThePooledSizeComeBackLastInFirstOut)
{
    DispatchEntryPool pool(4);
    void *a = pool.Allocate(48);
    EXPECT_EQ(pool.GetBlockSize(), 48u) << "the first request fixes the size";
    void *b = pool.Allocate(48);
    pool.Deallocate(a, 48);
    pool.Deallocate(b, 48);
    EXPECT_EQ(pool.GetSpareCount(), 2u);
    // b was given back last, so it comes out before a.
    EXPECT_EQ(pool.Allocate(48), b);
    EXPECT_EQ(pool.Allocate(48), a);
    EXPECT_EQ(pool.GetSpareCount(), 0u);
    pool.Deallocate(a, 48);
    pool.Deallocate(b, 48);
}

TEST(DispatchEntryPool, OtherSizesAndBlocksBeyondTheBoundGoToTheHeap)
{
    DispatchEntryPool pool(2);
    std::vector<void *> blocks;
    for (int i = 0; i < 5; ++i)
        blocks.push_back(pool.Allocate(32));
    // 200 differs from the 32 fixed by the first request, so freeing this block adds no spare.
    void *other = pool.Allocate(200);
    pool.Deallocate(other, 200);
    EXPECT_EQ(pool.GetSpareCount(), 0u);
    for (void *block : blocks)
        pool.Deallocate(block, 32);
    EXPECT_EQ(pool.GetSpareCount(), 2u) << "a burst leaves no more than the bound behind";
    pool.Deallocate(nullptr, 32);
    EXPECT_EQ(pool.GetSpareCount(), 2u);
}

TEST(DispatchEntryPool, TheAllocatorPoolsSingleObjectsOnly)
{
    struct Node {
        void *links[4];
    };
    DispatchEntryPool pool;
    DispatchEntryAllocator<Node> nodes(&pool);
    // The converted allocator must compare equal to its source, though the element types differ.
    DispatchEntryAllocator<char> bytes(nodes);
    EXPECT_TRUE(bytes == nodes);
    Node *node = nodes.allocate(1);
    Node *array = nodes.allocate(3);
    nodes.deallocate(array, 3);
    EXPECT_EQ(pool.GetSpareCount(), 0u);
    nodes.deallocate(node, 1);
    EXPECT_EQ(pool.GetSpareCount(), 1u);
    EXPECT_EQ(nodes.allocate(1), node);
    nodes.deallocate(node, 1);
}

} // namespace
