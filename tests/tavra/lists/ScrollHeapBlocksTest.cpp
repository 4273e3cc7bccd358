// Heap blocks taken while a list is scrolled one way through many entries, in
// both layouts: once the rows in view have been made, a frame takes no block of
// its own. The sequential layout keeps every row that left the view until the
// list is still; its rows come either from a stock made beforehand here (what is
// counted is what the generator, the layout and the host take) or from an item
// handler that makes each row as it comes, as a page's handler does (its blocks
// are counted too).
#include "tests/support/HeapBlockCounter.h"
#include "tests/tavra/lists/ListFixtures.h"

#include "foundation/OutParam.h"
#include "tavra/include/ListSequentialGenerator.h"
#include "tavra/include/SequentialLayout.h"
#include "tavra/include/TileLayout.h"
#include "tavra/include/UpdateContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace liststest;

// Items handed out from a stock that was filled before the scroll.
struct Stock {
    std::vector<IListItem *> items;
    ~Stock()
    {
        for (IListItem *item : items)
            delete item;
    }
};

void TakeFromStock(Stock *stock, const int &, out_param<IListItem *> item, out_param<bool> handled)
{
    if (stock->items.empty())
        return;
    item.set(stock->items.back());
    stock->items.pop_back();
    handled.set(true);
}

void MakeItem(void *, const int &, out_param<IListItem *> item, out_param<bool> handled)
{
    item.set(new tavra::ComponentListItem);
    handled.set(true);
}

struct Scroll {
    long blocks = 0;
    int frames = 0;
};

// Runs `frames` frames of a one-way scroll of `step` units each, after `warmUp`
// frames that are not counted; `frame` moves the list and updates it.
template <class Frame>
Scroll CountOneWay(int warmUp, int frames, Frame frame)
{
    for (int i = 0; i < warmUp; ++i)
        frame();
    const long before = heapcount::Blocks();
    for (int i = 0; i < frames; ++i)
        frame();
    return {heapcount::Blocks() - before, frames};
}

TEST(ScrollHeapBlocksTest, AOneWayScrollTakesNoBlockPerFrame)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "this build keeps its heap on the sanitizer's allocator";
    {
        // The counter sees what the engine's code takes.
        const long before = heapcount::Blocks();
        void *taken = ::operator new(16); // a call, which is never left out as an expression may be
        const long after = heapcount::Blocks();
        ::operator delete(taken);
        ASSERT_GT(after, before) << "the heap block counter saw no block";
    }
    platform::clock::SetFake(true);
    constexpr int kEntries = 4000;
    boost::intrusive_ptr<VectorNotify<int>> data = Numbers(kEntries);
    tavra::UpdateContext context;

    struct Case {
        const char *layout;
        float step;
        bool madeByHandler; // sequential rows: made per row, not from the stock
    };
    for (const Case c : {Case{"sequential", 40.0f, false}, Case{"sequential", 13.0f, false}, Case{"sequential", 40.0f, true},
                         Case{"sequential", 13.0f, true}, Case{"tile", 40.0f, false}}) {
        SCOPED_TRACE(c.layout);
        SCOPED_TRACE(c.step);
        SCOPED_TRACE(c.madeByHandler ? "rows made by the item handler" : "rows from the stock");
        FakeHost host;
        Scroll scroll;
        if (std::string(c.layout) == "sequential") {
            Stock stock;
            tavra::SequentialItemGeneratorBase<int> generator(data.get());
            if (c.madeByHandler) {
                generator.ExtendInternalCreateNode.Connect(static_cast<void *>(nullptr), &MakeItem);
            } else {
                for (int i = 0; i < kEntries + 16; ++i)
                    stock.items.push_back(new tavra::ComponentListItem);
                generator.ExtendInternalCreateNode.Connect(&stock, &TakeFromStock);
            }
            generator.Initialize(&host, host.GetPlatform(), host.GetLibrary());
            tavra::SequentialLayout layout;
            layout.SetItemSize({480.0f, 40.0f, 0.0f});
            layout.DisableMomentum();
            layout.Initialize(&generator, &host);
            const int frames = static_cast<int>(40.0f * (kEntries - 40) / c.step);
            scroll = CountOneWay(20, frames - 20, [&] {
                host.RunDispatcher();
                layout.ApplyScrollDelta({0.0f, c.step, 0.0f});
                layout.Update();
                layout.UpdateChildren(context);
            });
            // The scroll went through the list and kept every row it passed.
            EXPECT_GT(generator.GetRealizedItemCount(), kEntries - 60);
            layout.Finalize();
            generator.Finalize();
        } else {
            NumberGenerator generator(data.get());
            generator.SetRecycleItems(true);
            generator.Initialize(&host, host.GetPlatform(), host.GetLibrary());
            tavra::TileLayout layout;
            layout.SetItemSize({160.0f, 40.0f, 0.0f});
            layout.DisableMomentum();
            layout.Initialize(&generator, &host);
            const int frames = static_cast<int>(40.0f * (kEntries / 3 - 40) / c.step);
            scroll = CountOneWay(20, frames - 20, [&] {
                host.RunDispatcher();
                layout.ApplyScrollDelta({0.0f, c.step, 0.0f});
                layout.Update();
                layout.UpdateChildren(context);
            });
            // Rows that left were made into new ones: far fewer made than passed.
            EXPECT_LT(generator.made, kEntries / 10);
            layout.Finalize();
            generator.Finalize();
        }
        // Growing the containers as the run lengthens takes a few blocks over the
        // whole scroll; a block for each row that comes in is the fault.
        EXPECT_LT(scroll.blocks, scroll.frames / 50) << scroll.blocks << " blocks over " << scroll.frames << " frames";
    }
    platform::clock::SetFake(false);
}

} // namespace
