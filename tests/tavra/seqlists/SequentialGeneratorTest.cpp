// The realised run of a sequential generator: its window at both ends, group
// headers, lazy items, selection, recycling and sizes.
#include "tests/tavra/seqlists/SeqListFixture.h"

#include <gtest/gtest.h>

namespace {

using seqtest::Generator;
using seqtest::SeqListFixture;

class SequentialGeneratorTest : public ::testing::Test, public SeqListFixture {};

TEST_F(SequentialGeneratorTest, WithoutHeadersTheTailGrowsOneItemAtATime)
{
    Fill({0, 1, 2});
    Generator &g = Make(false);
    g.SetStartIndex(0);
    EXPECT_EQ(Describe(), "I0");
    EXPECT_EQ(g.GetHeadIndex(), 0);
    EXPECT_EQ(g.GetTailIndex(), 0);
    EXPECT_TRUE(g.MoveNextTail());
    EXPECT_TRUE(g.MoveNextTail());
    // The run starts with entry 0, two moves bring in 1 and 2, and the third finds the collection
    // used up. It must fail without touching the run.
    EXPECT_FALSE(g.MoveNextTail());
    EXPECT_EQ(Describe(), "I0 I1 I2");
    EXPECT_FALSE(g.HasNextTail());
    EXPECT_FALSE(g.HasPreviousHead());
    // Entries get items only when asked for.
    EXPECT_EQ(log.made, 0);
}

TEST_F(SequentialGeneratorTest, HeadersStandBeforeTheFirstItemOfEachGroup)
{
    Fill({0, 1, 10, 11});
    Generator &g = Make(true);
    g.SetStartIndex(0);
    EXPECT_EQ(Describe(), "H0");
    // The start item opens a group, so its header is the whole run at first, and nothing can
    // precede that header.
    EXPECT_FALSE(g.HasPreviousHead());
    // Six entries in all, one of them from SetStartIndex, leave five successful moves.
    EXPECT_EQ(WalkTail(), 5);
    EXPECT_EQ(Describe(), "H0 I0 I1 H10 I10 I11");
    EXPECT_FALSE(g.MoveNextTail());
    for (int ri : {0, 3})
        EXPECT_TRUE(g.IsRealizedItemAHeader(ri));
    EXPECT_EQ(g.RealizedIndexToCollectionIndex(3), 2);
    // A header carries the collection index of the item it precedes, so realised entries 3 (H10)
    // and 4 (I10) both map to 2. Code that maps back from collection indexes has to expect this
    // pair.
    EXPECT_EQ(g.RealizedIndexToCollectionIndex(4), 2);
}

TEST_F(SequentialGeneratorTest, TheHeadGrowsBackToTheFirstHeader)
{
    Fill({0, 1, 10, 11});
    Generator &g = Make(true);
    g.SetStartIndex(2);
    EXPECT_EQ(Describe(), "H10");
    // Going backwards, a header comes only after the first item of its group: I1, then I0, then
    // H0. Each entry is inserted at the front, so the head stays at 0 while the tail index grows
    // by one.
    const char *expected[] = {"I1 H10", "I0 I1 H10", "H0 I0 I1 H10"};
    for (const char *run : expected) {
        EXPECT_TRUE(g.HasPreviousHead());
        ASSERT_TRUE(g.MovePreviousHead());
        EXPECT_EQ(Describe(), run);
        EXPECT_EQ(g.GetHeadIndex(), 0);
        EXPECT_EQ(g.GetTailIndex(), g.GetRealizedItemCount() - 1);
    }
    EXPECT_FALSE(g.HasPreviousHead());
    EXPECT_FALSE(g.MovePreviousHead());
}

TEST_F(SequentialGeneratorTest, HeadersNeedBothAGroupFunctionAndAWayToMakeThem)
{
    Fill({0, 1, 10, 11});
    Generator &g = Make(true);
    // The group function stays connected here; with headers switched off, the run must still
    // consist of items alone.
    log.headers = false;
    g.SetStartIndex(0);
    WalkTail();
    EXPECT_EQ(Describe(), "I0 I1 I10 I11");

    // A group function alone is not enough either, and nothing asks it.
    log.headers = true;
    g.ExtendCanCreateHeaders.Disconnect(&log, &seqtest::CanMakeHeaders);
    // Zeroed after the first walk, so that the check below counts calls from the second run only.
    // SetStartIndex drops the earlier run and begins again.
    log.groupCalls = 0;
    g.SetStartIndex(0);
    WalkTail();
    EXPECT_EQ(Describe(), "I0 I1 I10 I11");
    EXPECT_EQ(log.groupCalls, 0);
}

TEST_F(SequentialGeneratorTest, RemovingTheGroupFunctionStopsNewHeadersButKeepsOldOnes)
{
    Fill({0, 1, 10, 11, 20});
    Generator &g = Make(true);
    g.SetStartIndex(0);
    g.MoveNextTail();
    g.MoveNextTail();
    g.MoveNextTail();
    EXPECT_EQ(Describe(), "H0 I0 I1 H10");
    // H10 is the tail at this point and its item is not in the run yet. The next move must still
    // deliver I10, while 20, which would have opened a group, comes without a header.
    g.ScriptGroupFunction.Disconnect(&log, &seqtest::TensChange);
    // The header already made still leads its item.
    g.MoveNextTail();
    g.MoveNextTail();
    g.MoveNextTail();
    EXPECT_EQ(Describe(), "H0 I0 I1 H10 I10 I11 I20");
    EXPECT_FALSE(g.MoveNextTail());
}

TEST_F(SequentialGeneratorTest, ShrinkingAndGrowingBackKeepsTheSameEntry)
{
    Fill({0, 1, 2});
    Generator &g = Make(false);
    g.SetStartIndex(0);
    // With one entry, head and tail coincide, so shrinking from either end is refused.
    EXPECT_FALSE(g.MoveNextHead());  // never empty
    EXPECT_FALSE(g.MovePreviousTail());
    WalkTail();
    // Every entry needs its item before the counters and the first pointer are noted; otherwise
    // growing back would make items and hide a lost one.
    RealizeWindow();
    const int made = log.made;
    tavra::IListItem *first = g.GetItem(0);

    EXPECT_TRUE(g.MoveNextHead());
    EXPECT_EQ(Describe(), "~I0 I1 I2");
    EXPECT_TRUE(g.MovePreviousTail());
    EXPECT_EQ(Describe(), "~I0 I1 ~I2");
    // Entry 1 is both head and tail now. The pending entries on either side do not count as part
    // of the window.
    EXPECT_FALSE(g.MoveNextHead());  // head = tail
    EXPECT_TRUE(g.MovePreviousHead());
    EXPECT_TRUE(g.MoveNextTail());
    EXPECT_EQ(Describe(), "I0 I1 I2");
    // No clean-up has run in between, so the entries marked ~ kept their items and stayed hosted.
    // Growing back only widens the window: the pointer is the same, and nothing was made or
    // destroyed.
    EXPECT_EQ(g.GetItem(0), first);
    EXPECT_EQ(log.made, made);
    EXPECT_EQ(log.destroyed, 0);
    EXPECT_EQ(host.hosted, 3);
}

TEST_F(SequentialGeneratorTest, ItemsAreMadeHostedAndAnnouncedOnFirstUse)
{
    Fill({0, 10});
    Generator &g = Make(true);
    g.SetStartIndex(0);
    WalkTail();
    tavra::IListItem *header = g.GetItem(0);
    tavra::IListItem *item = g.GetItem(1);
    ASSERT_NE(header, nullptr);
    ASSERT_NE(item, nullptr);
    // A second request returns the stored item, which is why one row and one header are counted
    // below after three calls.
    EXPECT_EQ(g.GetItem(1), item);
    EXPECT_EQ(log.made, 1);
    EXPECT_EQ(log.headersMade, 1);
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(log.headerCreated, 1);
    EXPECT_EQ(item->GetNode()->GetParent(), &host.root);
    // The lookups work both ways, from a node to its realised index and from a node to its item.
    // The list's own root belongs to no entry and gives -1, as does null.
    EXPECT_EQ(g.GetRealizedIndexForItem(item->GetNode()), 1);
    EXPECT_EQ(g.GetChildNodeFromObject(header->GetNode()), header);
    EXPECT_EQ(g.GetRealizedIndexForItem(&host.root), -1);
    EXPECT_EQ(g.GetRealizedIndexForItem(nullptr), -1);
}

TEST_F(SequentialGeneratorTest, SelectionMakesTheItemAndFollowsEntriesAtTheFront)
{
    Fill({0, 1, 2, 3});
    Generator &g = Make(false);
    g.SetStartIndex(2);
    g.MoveNextTail();
    // Nobody has asked for an item yet, so selecting has to make it. Only this entry gets one, as
    // the count of 1 shows.
    g.SelectRealizedIndex(1);
    tavra::IListItem *selected = g.GetItem(1);
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->GetSelected());
    EXPECT_EQ(log.made, 1);

    g.SelectRealizedIndex(1);  // same index: nothing
    EXPECT_EQ(log.made, 1);

    // Entry 1 joins at the front and pushes the selected one from realised index 1 to 2. The index
    // follows the item; the item is not deselected on the way.
    g.MovePreviousHead();
    EXPECT_EQ(g.GetSelectedIndex(), 2);
    EXPECT_TRUE(selected->GetSelected());

    g.SelectRealizedIndex(7);  // outside the run: nothing
    // Only -1 clears the selection. Other values outside the run, such as 7 or -2, leave it as it
    // was.
    g.SelectRealizedIndex(-2);
    EXPECT_EQ(g.GetSelectedIndex(), 2);

    g.SelectRealizedIndex(-1);
    EXPECT_EQ(g.GetSelectedIndex(), -1);
    EXPECT_FALSE(selected->GetSelected());
}

TEST_F(SequentialGeneratorTest, SelectingAnEntryWhoseItemCannotBeMadeSelectsItOnceItIsMade)
{
    Fill({0, 1});
    Generator &g = Make(false);
    g.SetStartIndex(0);
    g.MoveNextTail();
    log.failCreation = true;
    g.SelectRealizedIndex(1);
    EXPECT_EQ(g.GetSelectedIndex(), 1);
    EXPECT_EQ(g.GetItem(1), nullptr);
    // SelectRealizedIndex tried once and GetItem tried again. A failed creation is not remembered,
    // so the next request makes another attempt.
    EXPECT_EQ(log.created, 2);  // announced with no item, both times

    log.failCreation = false;
    tavra::IListItem *item = g.GetItem(1);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->GetSelected());
}

TEST_F(SequentialGeneratorTest, SelectObjectFindsTheEntryOfANodeInsideAnItem)
{
    Fill({0, 1});
    Generator &g = Make(false);
    g.SetStartIndex(0);
    g.MoveNextTail();
    tavra::IListItem *item = g.GetItem(1);
    ASSERT_NE(item, nullptr);
    auto *inner = new tavra::Node;
    ASSERT_TRUE(item->GetNode()->Attach(inner));
    EXPECT_TRUE(g.SelectObject(inner));
    EXPECT_EQ(g.GetSelectedIndex(), 1);
    tavra::Node stranger;
    // SelectObject returns true for a node inside, a node outside and null alike, so only
    // GetSelectedIndex tells what happened. Null clears the selection, whereas a stranger leaves
    // it alone.
    EXPECT_TRUE(g.SelectObject(&stranger));  // outside the list: unchanged
    EXPECT_EQ(g.GetSelectedIndex(), 1);
    EXPECT_TRUE(g.SelectObject(nullptr));
    EXPECT_EQ(g.GetSelectedIndex(), -1);
}

TEST_F(SequentialGeneratorTest, RecycledItemsAreHandedOutAgainAndDeletedWhenRecyclingStops)
{
    Fill({0, 1, 2});
    Generator &g = Make(false);
    g.SetRecycleItems(true);
    // Without this the entry would merely wait outside the window, and nothing would reach the
    // pool.
    g.SetForceImmediateCleanup(true);
    g.SetStartIndex(0);
    WalkTail();
    RealizeWindow();
    tavra::IListItem *first = g.GetItem(0);
    EXPECT_TRUE(g.MoveNextHead());  // cleaned up at once
    EXPECT_EQ(Describe(), "I1 I2");
    // Pooling still announces a destruction and takes the item off the host, yet the object lives
    // on: one destroyed, three live, two hosted.
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(log.live, 3);  // kept in the pool
    EXPECT_EQ(host.hosted, 2);

    EXPECT_TRUE(g.MovePreviousHead());
    EXPECT_EQ(g.GetItem(0), first);
    EXPECT_EQ(log.made, 3);
    // Handing the pooled item out again is announced like a new one: three first uses and one
    // reuse make 4, while made stays at 3.
    EXPECT_EQ(log.created, 4);

    g.MoveNextHead();
    // Entry 0 went back to the pool in the move above. Switching recycling off deletes the pooled
    // item, and live falls from 3 to 2.
    g.SetRecycleItems(false);
    EXPECT_EQ(log.live, 2);
}

TEST_F(SequentialGeneratorTest, ResetDestroysEverythingWithoutPooling)
{
    Fill({0, 10});
    Generator &g = Make(true);
    g.SetRecycleItems(true);
    g.SetRecycleHeaders(true);
    g.SetStartIndex(0);
    WalkTail();
    RealizeWindow();
    g.SelectRealizedIndex(1);
    tavra::IListItem *selected = g.GetItem(1);
    int deselections = 0;
    // The unary plus turns the lambda into a plain function pointer. The count must stay 0, since
    // Reset drops the selection without telling the item.
    selected->OnDeselected.Connect(&deselections, +[](int *count, tavra::IListItem *) { ++*count; });
    // Both recycling switches are on, yet nothing may end up in a pool. The pointer in selected is
    // dead after this call.
    g.Reset();
    EXPECT_EQ(g.GetRealizedItemCount(), 0);
    EXPECT_EQ(log.live, 0);
    EXPECT_EQ(log.destroyed, 2);
    EXPECT_EQ(log.headerDestroyed, 2);
    EXPECT_EQ(g.GetSelectedIndex(), -1);
    EXPECT_EQ(host.hosted, 0);
    EXPECT_EQ(deselections, 0);
}

// Answers for realised index 1 only, with the viewport's width and a height of 64. For other
// entries it counts the call and leaves handled unset, which makes the generator use the size its
// caller passed in.
void AnswerSize(seqtest::Log *log, const tavra::Vector3F &viewport, const tavra::Vector3F &, const tavra::Vector3F &,
                int realizedIndex, out_param<tavra::Vector3F> size, out_param<bool> handled)
{
    ++log->sizeCalls;
    if (realizedIndex == 1) {
        size.set(tavra::Vector3F(viewport.x, 64.0f, 0.0f));
        handled.set(true);
    }
}

TEST_F(SequentialGeneratorTest, SizesAreMeasuredOnceAndFallBackToTheGivenSizes)
{
    Fill({0, 1, 10});
    Generator &g = Make(true);
    g.ExtendInternalGetItemSize.Connect(&log, &AnswerSize);
    g.SetStartIndex(0);
    WalkTail();
    const tavra::Vector3F viewport(480.0f, 300.0f, 0.0f), itemSize(480.0f, 40.0f, 0.0f), headerSize(480.0f, 20.0f, 0.0f);
    EXPECT_EQ(g.GetRealizedItemSize(0, viewport, itemSize, headerSize), headerSize);  // no header handler
    EXPECT_EQ(g.GetRealizedItemSize(1, viewport, itemSize, headerSize), tavra::Vector3F(480.0f, 64.0f, 0.0f));
    EXPECT_EQ(g.GetRealizedItemSize(2, viewport, itemSize, headerSize), itemSize);  // flag not set
    // Three queries cost two calls, because the item handler is not asked about the header at
    // index 0.
    EXPECT_EQ(log.sizeCalls, 2);
    g.GetRealizedItemSize(1, viewport, itemSize, headerSize);
    g.GetRealizedItemSize(2, viewport, itemSize, tavra::Vector3F());
    // Both sizes were kept, including the fallback for index 2, so repeating the queries calls no
    // handler. Invalidating index 2 then costs exactly one more call.
    EXPECT_EQ(log.sizeCalls, 2);
    g.InvalidateRealizedItemSize(2);
    g.GetRealizedItemSize(2, viewport, itemSize, headerSize);
    EXPECT_EQ(log.sizeCalls, 3);
}

TEST_F(SequentialGeneratorTest, SettingTheSameCollectionKeepsTheRunAndNullEmptiesIt)
{
    Fill({0, 1});
    Generator &g = Make(false);
    g.SetStartIndex(0);
    g.MoveNextTail();
    g.SetCollection(data.get());
    EXPECT_EQ(g.GetRealizedItemCount(), 2);
    EXPECT_EQ(g.GetCollection().get(), data.get());
    // Taken while the generator holds its reference; setting null must release exactly that one.
    const int references = data->GetRefCount();
    g.SetCollection(nullptr);
    EXPECT_EQ(g.GetRealizedItemCount(), 0);
    EXPECT_EQ(g.GetCount(), 0);
    EXPECT_EQ(g.GetCollection(), nullptr);
    EXPECT_EQ(data->GetRefCount(), references - 1);
    EXPECT_FALSE(g.HasNextTail());
}

TEST_F(SequentialGeneratorTest, PreconditionsAreReportedNotCrashedOn)
{
    Fill({0});
    // Has to come before the calls that break a precondition, so that their assertions are
    // recorded for Asserted.
    CatchAsserts();
    Generator &g = Make(false);
    g.SetStartIndex(5);
    EXPECT_TRUE(Asserted(u"Index >= 0 && Index < GetCount()"));
    EXPECT_EQ(g.GetRealizedItemCount(), 0);
    EXPECT_FALSE(g.MoveNextTail());
    EXPECT_TRUE(Asserted(u"m_RealizedItems.size() != 0"));
    EXPECT_EQ(g.GetItem(3), nullptr);
    EXPECT_EQ(g.GetDataByRealizedIndex(3), nullptr);
    g.Initialize(&host, &platformObject, library.get());
    EXPECT_TRUE(Asserted(u"!m_Initialized"));
    // The second Initialize is reported, and the generator remains initialised from Make.
    EXPECT_TRUE(g.IsInitialized());
}

} // namespace
