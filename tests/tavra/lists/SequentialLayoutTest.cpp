// The sequential layout over a stand-in generator with fixed heights: the
// window follows the viewport, items stack downwards, clamping, springy ends
// that settle exactly, jumps, hit tests and bringing the selection into view.
#include "tests/tavra/lists/ListFixtures.h"
#include "tests/support/TraceCollector.h"

#include "tavra/include/SequentialLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace liststest;
using tavra::SequentialLayout;

// Node positions have y pointing up with 0 at the viewport's top edge, so an item further down the
// list has a smaller, usually negative, top.
float TopOf(Node *node)
{
    return node->GetPosition().GetRef().y.ToFloat();
}

// Each test starts with 50 items of height 50, 2500 in all. The expected limits put the viewport
// height at 300, which makes the normal end offset 2200.
class SequentialLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { Make(50); }
    void TearDown() override
    {
        // The layout was given a raw pointer to the generator, so it has to let go before the
        // generator is destroyed.
        if (layout.IsInitialized())
            layout.Finalize();
        generator.reset();
    }

    // Tests also call this midway for a fresh collection. The layout object is reused, so it must
    // be finalized before the assignment below destroys the generator it points to.
    void Make(int count)
    {
        if (layout.IsInitialized())
            layout.Finalize();
        generator = std::make_unique<FakeSequentialGenerator>(count);
        generator->Initialize(&host, nullptr, nullptr);
        layout.SetItemSize({0.0f, 50.0f, 0.0f});
        layout.Initialize(generator.get(), &host);
    }

    void Frame() { layout.Update(); }
    // Runs at least one frame, so motion requested just before gets a step. A return value equal
    // to the limit means the motion was cut off, which is why callers check for less.
    int Settle(int limit = 2000)
    {
        int frames = 0;
        do {
            Frame();
            ++frames;
        } while (layout.IsScrolling() && frames < limit);
        // One uncounted frame after rest, so that a layout still drifting after it reports the end
        // would fail the checks that follow.
        Frame();
        return frames;
    }

    // The top edge (y up) of the item of a collection index, at the current offset.
    void ExpectStacked()
    {
        // Works out each realized item's place without the layout, by summing the heights above
        // it. With item 3 at 120, item 5 starts at 3 * 50 + 120 + 50 = 320, so at offset 23 its
        // top must be -297.
        for (int ri = 0; ri < generator->GetRealizedItemCount(); ++ri) {
            const int index = generator->RealizedIndexToCollectionIndex(ri);
            float content = 0.0f;
            // The count lookup comes first because operator[] would insert a zero height for an
            // item that has no entry of its own.
            for (int i = 0; i < index; ++i)
                content += generator->heights.count(i) ? generator->heights[i] : 50.0f;
            // A failed ASSERT leaves only this helper; the calling test carries on.
            ASSERT_FLOAT_EQ(TopOf(generator->NodeAt(ri)), -(content - layout.GetScrollOffset().y)) << index;
        }
    }

    // Members are destroyed in reverse order, so the host outlives the generator and the layout
    // that hold pointers to it.
    FakeHost host;
    std::unique_ptr<FakeSequentialGenerator> generator;
    SequentialLayout layout;
};

TEST_F(SequentialLayoutTest, TheWindowCoversExactlyTheViewportAsItScrolls)
{
    generator->heights = {{3, 120.0f}, {10, 10.0f}, {11, 200.0f}};
    layout.DisableMomentum();
    Frame();
    // Items 0 to 2 end at 150, item 3 at 270 and item 4 at 320, so five entries are needed to
    // cover 300.
    EXPECT_EQ(generator->Window(), (std::vector<int>{0, 1, 2, 3, 4}));
    ExpectStacked();
    // 80 steps down reach 1840 and 40 steps back end at 600. The content is 2680 high, so the end
    // limit of 2380 is never met and clamping plays no part.
    for (int step = 0; step < 120; ++step) {
        layout.ApplyScrollDelta({0.0f, step < 80 ? 23.0f : -31.0f, 0.0f});
        Frame();
        const float top = layout.GetScrollOffset().y;
        const float bottom = top + 300.0f;
        // Every entry of the window meets the viewport, and together they cover it.
        std::vector<int> window = generator->Window();
        ASSERT_FALSE(window.empty());
        float content = 0.0f;
        std::vector<float> tops;
        for (int i = 0; i < 50; ++i) {
            tops.push_back(content);
            content += generator->heights.count(i) ? generator->heights[i] : 50.0f;
        }
        // The end of the content is added as a 51st entry, so tops[index + 1] is the bottom edge
        // even for item 49.
        tops.push_back(content);
        // Both comparisons include equality: an entry that merely touches a viewport edge may be
        // in the window.
        for (int index : window)
            ASSERT_TRUE(tops[index + 1] >= top && tops[index] <= bottom) << "entry " << index << " at " << top;
        ASSERT_LE(tops[window.front()], std::max(top, 0.0f));
        ASSERT_TRUE(tops[window.back() + 1] >= bottom || window.back() == 49);
        ExpectStacked();
    }
}

TEST_F(SequentialLayoutTest, ClampingHoldsTheOffsetInsideTheContent)
{
    layout.DisableMomentum();
    layout.ApplyScrollDelta({0.0f, 100000.0f, 0.0f});
    // The limit is checked only after many frames, so reaching it within a single update is not
    // required.
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, 50 * 50.0f - 300.0f);

    layout.SetAllowScrollToEnd(true);
    layout.ApplyScrollDelta({0.0f, 1000.0f, 0.0f});
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, 49 * 50.0f) << "only the last item is left at the top";

    Make(3);
    // Has to be off here. By the rule checked above, three items would otherwise have a limit of 2
    // * 50 = 100, and the offset of 40 would be kept.
    layout.SetAllowScrollToEnd(false);
    layout.DisableMomentum();
    layout.ApplyScrollDelta({0.0f, 40.0f, 0.0f});
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, 0.0f) << "content shorter than the viewport";
}

TEST_F(SequentialLayoutTest, SpringyEndsSettleExactlyOnTheLimit)
{
    const float end = 50 * 50.0f - 300.0f;
    struct Case {
        float start, velocity, elasticity, dampenFactor, drag;
        float rest;
    };
    // Tunings where the plain spring would stop a float step short of the limit.
    const Case cases[] = {
        {0.0f, -60.0f, 30.0f, 35.0f, 90.0f, 0.0f},
        {end, 90.0f, 30.0f, 35.0f, 90.0f, end},
        {end - 3.3f, 17.77f, 12.5f, 99.0f, 97.0f, end},
        {-0.3f, 0.0f, 33.3f, 100.0f, 95.0f, 0.0f},
        {end + 0.07f, 0.0f, 1.0f, 100.0f, 90.0f, end},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " velocity " << c.velocity);
        Make(50);
        layout.SetElasticity(c.elasticity);
        layout.SetDampenFactor(c.dampenFactor);
        layout.SetDragValue(c.drag);
        layout.ClearMomentum();
        Frame();
        layout.SetScrollOffset({0.0f, c.start, 0.0f});
        layout.ApplyMomentum({0.0f, c.velocity, 0.0f});
        const int frames = Settle();
        EXPECT_LT(frames, 2000) << "the spring never ended";
        // Compared with EXPECT_EQ, not EXPECT_FLOAT_EQ, because a rest even one float step away
        // from the limit counts as a failure.
        EXPECT_EQ(layout.GetScrollOffset().y, c.rest);
        EXPECT_FALSE(layout.IsScrolling());
        EXPECT_FALSE(layout.IsElasticReturnRunning());
        ExpectStacked();
    }
}

TEST_F(SequentialLayoutTest, JumpsPutTheItemAtTheTopOrBottom)
{
    Frame();
    layout.JumpToIndex(20);
    Frame();
    EXPECT_EQ(generator->RealizedIndexToCollectionIndex(generator->GetHeadIndex()), 20);
    EXPECT_FLOAT_EQ(TopOf(generator->NodeAt(generator->GetHeadIndex())), 0.0f);

    layout.JumpToIndex(20, tavra::ListAlignment::Bottom, tavra::ListAlignmentOptions::Snap);
    Frame();
    // The offset counts from the item jumped to: item 20 starts at 0 and ends at 50, giving -250.
    // Counted from item 0 it would be 21 * 50 - 300 = 750.
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, 50.0f - 300.0f);
    const int resets = generator->resets;
    layout.JumpToIndex(50);
    layout.JumpToIndex(-1);
    EXPECT_EQ(generator->resets, resets) << "indexes outside the collection do nothing";
}

TEST_F(SequentialLayoutTest, HitTestsIgnoreXAndFindTheStackedEntry)
{
    layout.DisableMomentum();
    Frame();
    layout.ApplyScrollDelta({0.0f, 130.0f, 0.0f});
    Frame();
    // The probe at 9999 lies far to the side of the items, so only y can decide. At offset 130 the
    // first probe, 0.5 down, hits item 2, whose top is at 30 and bottom at -20. The top edge
    // belongs to an item, the bottom edge to the next one.
    for (float down = 0.5f; down < 300.0f; down += 7.0f) {
        const int ri = layout.GetRealizedIndexAtPoint(9999.0f, -down);
        ASSERT_GE(ri, 0);
        const float top = TopOf(generator->NodeAt(ri));
        EXPECT_TRUE(-down <= top && -down > top - 50.0f) << down;
    }
    Make(3);
    Frame();
    EXPECT_EQ(layout.GetRealizedIndexAtPoint(0.0f, -160.0f), -1) << "below the last item";
}

TEST_F(SequentialLayoutTest, AFocusedItemIsBroughtIntoView)
{
    Frame();
    // The focus lands on an item whose bottom lies below the viewport.
    generator->MoveNextTail();
    generator->MoveNextTail();
    ASSERT_GE(generator->GetRealizedItemCount(), 7);
    // NodeAt takes a realized index. It equals the collection index here because the window still
    // starts at item 0.
    Node *node = generator->NodeAt(6);
    layout.NotifyChildHasFocus(node);
    EXPECT_EQ(generator->GetSelectedIndex(), 6);
    EXPECT_TRUE(layout.IsScrolling());
    Settle();
    // Item 6 ends at 350, so the smallest scroll that shows it whole is 50.
    EXPECT_EQ(layout.GetScrollOffset().y, 7 * 50.0f - 300.0f);
    EXPECT_FLOAT_EQ(TopOf(node) - 50.0f, -300.0f) << "its bottom meets the viewport's bottom";

    layout.DisableMomentum();
    layout.NotifyChildHasFocus(generator->NodeAt(0));
    EXPECT_FALSE(layout.IsScrolling()) << "without momentum the request starts nothing";
}

TEST_F(SequentialLayoutTest, AFingerTakesOverFromTheGlideToAFocusedItem)
{
    Frame();
    layout.ApplyScrollDelta({0.0f, 600.0f, 0.0f});
    Frame();
    // The focus lands on an item above the viewport while the finger is down.
    Node *node = generator->NodeAt(0);
    layout.NotifyChildHasFocus(node);
    ASSERT_TRUE(layout.IsElasticReturnRunning());
    Frame();
    // Taken after the glide has moved for a frame, so that the five drags of 30 alone must account
    // for the next 150. A glide still running would pull the offset back.
    const float before = layout.GetScrollOffset().y;
    for (int step = 0; step < 5; ++step) {
        layout.ApplyScrollDelta({0.0f, 30.0f, 0.0f});
        Frame();
    }
    EXPECT_FALSE(layout.IsElasticReturnRunning());
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, before + 150.0f) << "the drag moves the list by its own steps";
    layout.ApplyMomentum({0.0f, 30.0f, 0.0f});
    Settle();
    EXPECT_GT(layout.GetScrollOffset().y, before + 150.0f + 200.0f) << "the fling carries on down the list";
    EXPECT_EQ(generator->GetSelectedIndex() >= 0, true);

    // A fling that starts while the glide runs wins as well.
    layout.NotifyChildHasFocus(generator->NodeAt(generator->GetHeadIndex()));
    // Dragging away from the focused head first means the next focus request has a distance to
    // glide over.
    layout.ApplyScrollDelta({0.0f, 200.0f, 0.0f});
    Frame();
    layout.NotifyChildHasFocus(generator->NodeAt(generator->GetHeadIndex()));
    ASSERT_TRUE(layout.IsElasticReturnRunning());
    const float flungFrom = layout.GetScrollOffset().y;
    layout.ApplyMomentum({0.0f, 20.0f, 0.0f});
    Settle();
    EXPECT_GT(layout.GetScrollOffset().y, flungFrom + 100.0f);

    // The spring at an end still pulls against a drag past it.
    layout.ClearMomentum();
    layout.SetScrollOffset({0.0f, -10.0f, 0.0f});
    Frame();
    // Starts again from item 0, so that offset 0 is the top end for the drags below.
    layout.JumpToIndex(0);
    Frame();
    for (int step = 0; step < 3; ++step) {
        layout.ApplyScrollDelta({0.0f, -40.0f, 0.0f});
        Frame();
        EXPECT_TRUE(layout.IsElasticReturnRunning());
    }
    // Three drags of 40 would reach -120 by themselves; staying above that shows the spring pulled
    // back in between.
    EXPECT_GT(layout.GetScrollOffset().y, -120.0f) << "the spring resists";
    Settle();
    EXPECT_EQ(layout.GetScrollOffset().y, 0.0f);
}

TEST_F(SequentialLayoutTest, CollectionResetsRebuildFromTheFirstEntry)
{
    Frame();
    layout.ApplyScrollDelta({0.0f, 260.0f, 0.0f});
    Frame();
    const int resets = generator->resets;
    generator->CollectionReset.invoke();
    EXPECT_EQ(generator->resets, resets + 1);
    Frame();
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, 260.0f);
    // Item 4 ends at 250, above the offset of 260, so item 5 is the first one in view. The offset
    // survives the reset although the window is rebuilt.
    EXPECT_EQ(generator->Window().front(), 5);
    ExpectStacked();
}

TEST_F(SequentialLayoutTest, MisuseIsTracedAndSurvived)
{
    testsupport::TraceCollector traces;
    SequentialLayout loose;
    loose.Finalize();
    EXPECT_TRUE(traces.Asserted(u"m_Initialized"));
    loose.Initialize(generator.get(), nullptr);
    EXPECT_TRUE(traces.Asserted(u"pHost != NULL"));
    // Ends the attempt with the null host, so the null generator is tested by an Initialize of its
    // own.
    loose.Finalize();
    loose.Initialize(nullptr, &host);
    EXPECT_TRUE(traces.Asserted(u"pGenerator != NULL"));
    // Without a generator each query must give its empty answer: no movement, no index, no focus.
    EXPECT_FALSE(loose.Update());
    EXPECT_EQ(loose.GetRealizedIndexAtPoint(0.0f, -10.0f), -1);
    EXPECT_FALSE(loose.AcceptsFocus());
    loose.Finalize();
}

} // namespace
