// Deferred clean-up of entries that left the window, on the host's dispatcher, and
// how the run, its window and its selection follow changes of the collection.
#include "tests/tavra/seqlists/SeqListFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using seqtest::Generator;
using seqtest::SeqListFixture;

class SequentialCleanupTest : public ::testing::Test, public SeqListFixture {
protected:
    // A realised run over 0 .. n - 1 without headers, every entry with its item.
    Generator &Run(int n)
    {
        for (int i = 0; i < n; ++i)
            data->push_back(i);
        Generator &g = Make(false);
        g.SetStartIndex(0);
        WalkTail();
        RealizeWindow();
        return g;
    }
};

TEST_F(SequentialCleanupTest, NothingGoesUntilTheListHasBeenStillForTheIdleDelay)
{
    Generator &g = Run(4);
    ASSERT_TRUE(g.MoveNextHead());
    ASSERT_TRUE(g.MovePreviousTail());
    for (int pass = 0; pass < 5; ++pass) {
        platform::clock::AdvanceFake(200 * 1000000LL);  // 1000 ms in all: not more than the delay
        Pass();
    }
    EXPECT_EQ(Describe(), "~I0 I1 I2 ~I3");
    EXPECT_EQ(log.destroyed, 0);

    Idle(1);
    EXPECT_EQ(Describe(), "I1 I2");
    EXPECT_EQ(g.GetHeadIndex(), 0);
    EXPECT_EQ(g.GetTailIndex(), 1);
    EXPECT_EQ(log.destroyed, 2);
    EXPECT_EQ(log.live, 2);
    EXPECT_EQ(host.hosted, 2);
}

TEST_F(SequentialCleanupTest, AMoveRestartsTheIdleDelay)
{
    Generator &g = Run(4);
    g.MoveNextHead();
    platform::clock::AdvanceFake(900 * 1000000LL);
    Pass();
    g.MoveNextHead();
    Idle(500);  // 1400 ms after the first move, 500 after the last
    EXPECT_EQ(Describe(), "~I0 ~I1 I2 I3");
    Idle(600);
    EXPECT_EQ(Describe(), "I2 I3");
}

TEST_F(SequentialCleanupTest, ForcedCleanupRemovesAtOnce)
{
    Generator &g = Run(3);
    g.SetForceImmediateCleanup(true);
    EXPECT_TRUE(g.MoveNextHead());
    EXPECT_EQ(Describe(), "I1 I2");
    EXPECT_EQ(g.GetHeadIndex(), 0);
    EXPECT_EQ(log.live, 2);

    // Turning it on removes what is already pending.
    g.SetForceImmediateCleanup(false);
    g.MovePreviousTail();
    EXPECT_EQ(Describe(), "I1 ~I2");
    g.SetForceImmediateCleanup(true);
    EXPECT_EQ(Describe(), "I1");
}

TEST_F(SequentialCleanupTest, DelayHintsHoldCleanupOffUntilTheyBalance)
{
    Generator &g = Run(3);
    CatchAsserts();
    g.HintDelayVirtualization();
    g.HintDelayVirtualization();
    g.MoveNextHead();
    Idle();
    EXPECT_EQ(Describe(), "~I0 I1 I2");
    g.HintEnableVirtualization();
    Idle();
    EXPECT_EQ(Describe(), "~I0 I1 I2");
    g.HintEnableVirtualization();
    Idle();
    EXPECT_EQ(Describe(), "I1 I2");
    EXPECT_FALSE(Asserted(u"m_HintDelayVirtualization > 0"));
    g.HintEnableVirtualization();
    EXPECT_TRUE(Asserted(u"m_HintDelayVirtualization > 0"));
}

// Each destruction costs `cost` milliseconds of the clock.
void Slow(int *cost, tavra::IListItem *)
{
    platform::clock::AdvanceFake(static_cast<int64_t>(*cost) * 1000000);
}

TEST_F(SequentialCleanupTest, ASliceStopsAfterTwentyMillisecondsOnceFewEntriesWait)
{
    Generator &g = Run(6);
    int cost = 10;
    g.ItemDestroyed.Connect(&cost, &Slow);
    for (int i = 0; i < 4; ++i)
        g.MoveNextHead();
    EXPECT_EQ(Describe(), "~I0 ~I1 ~I2 ~I3 I4 I5");
    Idle();
    // Two destructions used up the slice; four entries never exceed half the maximum.
    EXPECT_EQ(Describe(), "~I2 ~I3 I4 I5");
    Pass();
    EXPECT_EQ(Describe(), "I4 I5");
    EXPECT_EQ(log.live, 2);
}

TEST_F(SequentialCleanupTest, ASliceGoesOnWhileMoreThanHalfTheMaximumWaitsAtTheFront)
{
    Generator &g = Run(20);
    int cost = 10;
    g.ItemDestroyed.Connect(&cost, &Slow);
    // Held off while it moves: more than the maximum waits when it comes to rest.
    g.HintDelayVirtualization();
    for (int i = 0; i < 15; ++i)
        g.MoveNextHead();
    ASSERT_EQ(g.GetHeadIndex(), 15);
    g.HintEnableVirtualization();
    Idle();
    // Past 20 ms it continued down to half of MaximumItemsPendingCleanup (10).
    EXPECT_EQ(g.GetHeadIndex(), 5);
    Pass(3);
    EXPECT_EQ(g.GetHeadIndex(), 0);
    EXPECT_EQ(g.GetRealizedItemCount(), 5);
}

// A list moving one way keeps no more than the maximum of the entries it passed,
// at either end, without waiting to be still; recycled rows become the new ones.
TEST_F(SequentialCleanupTest, WhileTheListMovesNoMoreThanTheMaximumWaits)
{
    struct Case {
        bool forward;
        bool recycle;
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(c.forward ? "forward" : "back");
        SCOPED_TRACE(c.recycle ? "recycled" : "destroyed");
        data = new VectorNotify<int>;
        log = {};
        Generator &g = Run(40);
        g.SetRecycleItems(c.recycle);
        const int made = log.made;
        for (int i = 0; i < 25; ++i) {
            if (c.forward) {
                ASSERT_TRUE(g.MoveNextHead());
            } else {
                ASSERT_TRUE(g.MovePreviousTail());
            }
        }
        // Nothing was idle: only the entries beyond the ten kept went.
        EXPECT_EQ(g.GetRealizedItemCount(), 40 - 15);
        EXPECT_EQ(log.destroyed, 15);
        EXPECT_EQ(c.forward ? g.GetHeadIndex() : g.GetRealizedItemCount() - 1 - g.GetTailIndex(), 10);
        EXPECT_EQ(g.RealizedIndexToCollectionIndex(0), c.forward ? 15 : 0);
        EXPECT_EQ(log.live, c.recycle ? 40 : 25);
        EXPECT_EQ(host.hosted, 25);
        if (c.recycle) {
            // Coming back past the dropped entries takes the recycled rows, not new ones.
            for (int i = 0; i < 15; ++i) {
                if (c.forward) {
                    ASSERT_TRUE(g.MovePreviousHead());
                    ASSERT_NE(g.GetItem(g.GetHeadIndex()), nullptr);
                } else {
                    ASSERT_TRUE(g.MoveNextTail());
                    ASSERT_NE(g.GetItem(g.GetTailIndex()), nullptr);
                }
            }
            EXPECT_EQ(log.made, made);
        }
        g.Finalize();
    }
}

TEST_F(SequentialCleanupTest, FinalizeCancelsAQueuedSlice)
{
    Generator &g = Run(3);
    g.MoveNextHead();  // a slice is queued on the first host
    g.Finalize();

    seqtest::TestHost other;
    g.Initialize(&other, &platformObject, library.get());
    g.SetStartIndex(0);
    WalkTail();
    g.MoveNextHead();
    platform::clock::AdvanceFake(2000 * 1000000LL);
    // The first host's dispatcher must not reach the generator any more.
    host.dispatcher.ProcessOne();
    EXPECT_EQ(Describe(), "~I0 I1 I2");
    other.dispatcher.ProcessOne();
    EXPECT_EQ(Describe(), "I1 I2");
    g.Finalize();
}

TEST_F(SequentialCleanupTest, ADestroyedGeneratorLeavesItsCollectionAndDispatcherAlone)
{
    Generator &g = Run(3);
    g.MoveNextHead();
    EXPECT_EQ(data->ItemsAdded.HandlerCount(), 1u);
    g.Finalize();
    generator.reset();
    EXPECT_FALSE(data->ItemsAdded.HasHandlers());
    EXPECT_FALSE(data->ItemsRemoved.HasHandlers());
    EXPECT_FALSE(data->ItemsReplaced.HasHandlers());
    EXPECT_FALSE(data->ItemsMoved.HasHandlers());
    EXPECT_FALSE(data->CollectionReset.HasHandlers());
    data->push_back(9);
    platform::clock::AdvanceFake(2000 * 1000000LL);
    host.dispatcher.ProcessAll();  // nothing queued survives
    EXPECT_EQ(log.live, 0);
}

TEST_F(SequentialCleanupTest, DestroyingWithoutFinalizeCancelsTheSliceToo)
{
    Generator &g = Run(3);
    g.MoveNextHead();
    generator.reset();  // still initialised: the destructor cleans up and cancels
    EXPECT_EQ(log.live, 0);
    EXPECT_EQ(host.hosted, 0);
    platform::clock::AdvanceFake(2000 * 1000000LL);
    host.dispatcher.ProcessAll();
    EXPECT_FALSE(data->ItemsAdded.HasHandlers());
}

// ---- collection changes ----

struct Seen {
    std::vector<std::vector<int>> events;
};

void SeenAdded(Seen *seen, int start, int count) { seen->events.push_back({1, start, count}); }
void SeenRemoved(Seen *seen, int start, int count) { seen->events.push_back({2, start, count}); }
void SeenReplaced(Seen *seen, int start, int count) { seen->events.push_back({3, start, count}); }
void SeenMoved(Seen *seen, int from, int to, int count) { seen->events.push_back({4, from, to, count}); }
void SeenReset(Seen *seen) { seen->events.push_back({5}); }

TEST_F(SequentialCleanupTest, AddedEntriesAfterTheRunChangeNothingAndBeforeItOnlyShift)
{
    Generator &g = Run(3);
    Seen seen;
    g.ItemsAdded.Connect(&seen, &SeenAdded);
    data->push_back(3);
    EXPECT_EQ(Describe(), "I0 I1 I2");
    data->insert(0, 100);
    EXPECT_EQ(Describe(), "I0 I1 I2");  // the data moved with the indexes
    EXPECT_EQ(g.RealizedIndexToCollectionIndex(0), 1);
    EXPECT_EQ(log.made, 3);
    EXPECT_EQ(seen.events, (std::vector<std::vector<int>>{{1, 3, 1}, {1, 0, 1}}));
}

TEST_F(SequentialCleanupTest, AddedEntriesInsideTheRunAppearWithoutItemsAndMoveTheTail)
{
    Generator &g = Run(3);
    g.SelectRealizedIndex(2);
    tavra::IListItem *selected = g.GetItem(2);
    data->insert(1, 50);
    EXPECT_EQ(Describe(), "I0 I50 I1 I2");
    EXPECT_EQ(g.GetTailIndex(), 3);
    EXPECT_EQ(g.GetSelectedIndex(), 3);
    EXPECT_EQ(g.GetItem(3), selected);
    EXPECT_TRUE(selected->GetSelected());
    EXPECT_EQ(log.made, 3);
    ASSERT_NE(g.GetItem(1), nullptr);
    EXPECT_FALSE(g.MoveNextTail());
}

TEST_F(SequentialCleanupTest, AddedEntriesInsideAGroupedRunGetTheirHeaders)
{
    Fill({0, 1, 20, 21});
    Generator &g = Make(true);
    g.SetStartIndex(0);
    WalkTail();
    ASSERT_EQ(Describe(), "H0 I0 I1 H20 I20 I21");
    data->insert(2, 10);  // a group of its own between the two
    EXPECT_EQ(Describe(), "H0 I0 I1 H10 I10 H20 I20 I21");
    data->insert(2, 2);  // joins the first group
    EXPECT_EQ(Describe(), "H0 I0 I1 I2 H10 I10 H20 I20 I21");
    EXPECT_EQ(g.GetTailIndex(), g.GetRealizedItemCount() - 1);
}

TEST_F(SequentialCleanupTest, ALeadingHeaderThatNoLongerStartsAGroupLeavesWithTheWindowIntact)
{
    Fill({0, 10, 11, 12});
    Generator &g = Make(true);
    g.SetStartIndex(1);
    WalkTail();
    ASSERT_EQ(Describe(), "H10 I10 I11 I12");
    g.MoveNextHead();  // the header leaves the window
    g.SelectRealizedIndex(2);
    tavra::IListItem *selected = g.GetItem(2);
    ASSERT_EQ(Describe(), "~H10 I10 I11 I12");
    // The new item ends just before the run and joins its group.
    data->insert(1, 15);
    EXPECT_EQ(Describe(), "I10 I11 I12");
    EXPECT_EQ(g.GetHeadIndex(), 0);
    EXPECT_EQ(g.GetTailIndex(), 2);
    EXPECT_EQ(g.GetSelectedIndex(), 1);
    EXPECT_EQ(g.GetItem(1), selected);
}

TEST_F(SequentialCleanupTest, AddedBeforeALeadingPendingHeaderKeepsHeadAndTailOnTheirEntries)
{
    Fill({10, 11, 12});
    Generator &g = Make(true);
    g.SetStartIndex(0);
    WalkTail();
    g.MoveNextHead();
    g.MoveNextHead();
    ASSERT_EQ(Describe(), "~H10 ~I10 I11 I12");
    data->insert(0, 5);  // another group: the header stays
    EXPECT_EQ(Describe(), "~H10 ~I10 I11 I12");
    data->insert(1, 13);  // 13 before 10: same tens, so H10 no longer starts a group
    EXPECT_EQ(Describe(), "~I10 I11 I12");
    EXPECT_EQ(g.GetHeadIndex(), 1);
    EXPECT_EQ(g.GetTailIndex(), 2);
    Idle();
    EXPECT_EQ(Describe(), "I11 I12");
}

TEST_F(SequentialCleanupTest, RemovedEntriesGoWithTheirItemsAfterPendingCleanup)
{
    Generator &g = Run(5);
    Seen seen;
    g.ItemsRemoved.Connect(&seen, &SeenRemoved);
    g.MoveNextHead();
    g.SelectRealizedIndex(4);
    tavra::IListItem *selected = g.GetItem(4);
    data->remove(2);
    EXPECT_EQ(Describe(), "I1 I3 I4");
    EXPECT_EQ(g.GetHeadIndex(), 0);
    EXPECT_EQ(g.GetTailIndex(), 2);
    EXPECT_EQ(g.RealizedIndexToCollectionIndex(1), 2);
    EXPECT_EQ(log.live, 3);
    EXPECT_EQ(host.hosted, 3);
    // The selection still names the item that was selected.
    EXPECT_EQ(g.GetSelectedIndex(), 2);
    EXPECT_EQ(g.GetItem(2), selected);
    EXPECT_TRUE(selected->GetSelected());
    EXPECT_EQ(seen.events, (std::vector<std::vector<int>>{{2, 2, 1}}));

    data->remove(3);  // the selected one
    EXPECT_EQ(Describe(), "I1 I3");
    EXPECT_EQ(g.GetSelectedIndex(), -1);
}

TEST_F(SequentialCleanupTest, RemovingAGroupsLastItemDropsItsHeaderOrAddsOneWhereNeeded)
{
    Fill({0, 10, 11, 20});
    Generator &g = Make(true);
    g.SetStartIndex(0);
    WalkTail();
    RealizeWindow();
    ASSERT_EQ(Describe(), "H0 I0 H10 I10 I11 H20 I20");
    data->remove(1);  // its header goes too; 11 now starts the tens group and gets one
    EXPECT_EQ(Describe(), "H0 I0 H11 I11 H20 I20");
    EXPECT_EQ(log.headerDestroyed, 1);
    data->remove(1);  // the whole group goes, header and all
    EXPECT_EQ(Describe(), "H0 I0 H20 I20");
    EXPECT_EQ(g.GetTailIndex(), 3);
    EXPECT_EQ(log.live, 4);
}

TEST_F(SequentialCleanupTest, ReplacedMovedAndResetEmptyTheRunAndTellTheLayout)
{
    Generator &g = Run(2);
    g.SetRecycleItems(true);
    Seen seen;
    g.ItemsReplaced.Connect(&seen, &SeenReplaced);
    g.ItemsMoved.Connect(&seen, &SeenMoved);
    g.CollectionReset.Connect(&seen, &SeenReset);

    data->ItemsReplaced.invoke(0, 1);
    EXPECT_EQ(g.GetRealizedItemCount(), 0);
    EXPECT_EQ(log.destroyed, 2);
    EXPECT_EQ(log.live, 0);  // nothing pooled

    g.SetStartIndex(0);
    g.MoveNextTail();
    RealizeWindow();
    data->ItemsMoved.invoke(0, 1, 1);
    EXPECT_EQ(g.GetRealizedItemCount(), 0);
    g.SetStartIndex(1);
    data->CollectionReset.invoke();
    EXPECT_EQ(g.GetRealizedItemCount(), 0);
    EXPECT_EQ(seen.events, (std::vector<std::vector<int>>{{3, 0, 1}, {4, 0, 1, 1}, {5}}));
}

} // namespace
