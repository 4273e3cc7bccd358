// The list items' pool: every item handed out is its own aligned place, places
// given back are handed out again, slabs stay few however many items are held,
// and a pool whose items have all gone holds no slab.
#include "tavra/src/ListItemPool.h"

#include "tavra/include/ComponentListItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using tavra::ListItemPool;

constexpr std::size_t kItemBytes = sizeof(tavra::ComponentListItem);

// Fills each item with its own number and checks that every one still holds it:
// two items sharing bytes would overwrite each other.
void ExpectApart(const std::vector<unsigned char *> &items)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        std::memset(items[i], int(i % 251), kItemBytes);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const unsigned char *item = items[i];
        ASSERT_TRUE(std::all_of(item, item + kItemBytes, [&](unsigned char b) { return b == i % 251; })) << "item " << i;
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(item) % alignof(std::max_align_t), 0u) << "item " << i;
    }
}

std::vector<unsigned char *> Take(ListItemPool &pool, std::size_t count)
{
    std::vector<unsigned char *> items;
    for (std::size_t i = 0; i < count; ++i) {
        items.push_back(static_cast<unsigned char *>(pool.Allocate()));
        EXPECT_NE(items.back(), nullptr);
    }
    return items;
}

TEST(ListItemPoolTest, ItemsAreApartAndAllGoBack)
{
    struct Case {
        const char *order;
        std::size_t count;
    };
    for (const Case c : {Case{"first first", 5000}, Case{"last first", 5000}, Case{"odd then even", 5000},
                         Case{"shuffled", 5000}, Case{"shuffled", 1}, Case{"shuffled", 33}}) {
        SCOPED_TRACE(c.order);
        SCOPED_TRACE(c.count);
        ListItemPool pool(kItemBytes);
        std::vector<unsigned char *> items = Take(pool, c.count);
        ExpectApart(items);
        EXPECT_EQ(pool.GetItemCount(), c.count);
        const std::string order = c.order;
        if (order == "last first") {
            std::reverse(items.begin(), items.end());
        } else if (order == "odd then even") {
            std::vector<unsigned char *> odd, even;
            for (std::size_t i = 0; i < items.size(); ++i)
                (i % 2 ? odd : even).push_back(items[i]);
            odd.insert(odd.end(), even.begin(), even.end());
            items = odd;
        } else if (order == "shuffled") {
            std::shuffle(items.begin(), items.end(), std::mt19937(7));
        }
        // Half go back, the pool hands out that many again, and the whole lot is
        // still apart.
        const std::size_t half = items.size() / 2;
        const std::size_t slabs = pool.GetSlabCount();
        for (std::size_t i = 0; i < half; ++i)
            pool.Free(items[i]);
        std::vector<unsigned char *> again = Take(pool, half);
        EXPECT_LE(pool.GetSlabCount(), slabs) << "places given back were not used again";
        std::copy(again.begin(), again.end(), items.begin());
        ExpectApart(items);
        for (unsigned char *item : items)
            pool.Free(item);
        EXPECT_EQ(pool.GetItemCount(), 0u);
        EXPECT_EQ(pool.GetSlabCount(), 0u) << "slabs of a pool whose items have all gone stay held";
    }
}

TEST(ListItemPoolTest, ManyItemsTakeFewSlabs)
{
    // A fling through 100,000 rows holds them all until the list is still.
    ListItemPool pool(kItemBytes);
    std::vector<void *> items;
    for (int i = 0; i < 100000; ++i)
        items.push_back(pool.Allocate());
    EXPECT_LT(pool.GetSlabCount(), 200u) << "a slab for every few rows";
    // The clean-up after the fling removes the rows from the head, a slice at a time.
    for (std::size_t i = 0; i + 20 < items.size(); ++i)
        pool.Free(items[i]);
    EXPECT_LE(pool.GetSlabCount(), 2u) << "slabs emptied by the clean-up stay held";
    for (std::size_t i = items.size() - 20; i < items.size(); ++i)
        pool.Free(items[i]);
    EXPECT_EQ(pool.GetSlabCount(), 0u);
}

// A class derived from the list item, of another size, is not the pool's: it is
// made and deleted as any object is, beside pooled items.
TEST(ListItemPoolTest, ListItemsAndDerivedItemsLiveSideBySide)
{
    struct Larger : tavra::ComponentListItem {
        char extra[64] = {};
    };
    std::vector<tavra::ComponentListItem *> items;
    for (int i = 0; i < 300; ++i) {
        if (i % 3 == 0)
            items.push_back(new Larger);
        else if (i % 3 == 1)
            items.push_back(new tavra::ComponentListItem);
        else
            items.push_back(new (std::nothrow) tavra::ComponentListItem);
        ASSERT_NE(items.back(), nullptr);
        items.back()->SetSelected(i % 2 == 0);
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->GetSelected(), i % 2 == 0) << i;
    for (tavra::ComponentListItem *item : items)
        delete item;
}

} // namespace
