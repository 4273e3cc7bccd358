// The tile layout over a plain host: grid geometry, realisation as the view
// moves, clamping, momentum and elastic ends, jumps, the selection node and
// hit tests that agree with where items are drawn.
#include "tests/tavra/lists/ListFixtures.h"
#include "tests/support/TraceCollector.h"

#include "tavra/include/TileLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace liststest;
using tavra::TileLayout;

Vector3F PositionOf(Node *node)
{
    return Vector3F(node->GetPosition().GetRef());
}

// Each test starts with 100 numbers on a fake clock. Expected values follow from a viewport 480
// wide and 300 high, with rows going down towards negative y.
class TileLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Switched on before anything is made, so the generator and layout never see real time.
        platform::clock::SetFake(true);
        Make(100);
    }
    void TearDown() override
    {
        if (layout.IsInitialized())
            layout.Finalize();
        generator.reset();
        // The clock setting is static and outlives the fixture, so it has to be put back for tests
        // that run later.
        platform::clock::SetFake(false);
    }

    void Make(int count)
    {
        if (layout.IsInitialized())
            layout.Finalize();
        // The generator holds a raw pointer to the old collection, so it goes before numbers is
        // replaced, and after the layout that points to it.
        generator.reset();
        numbers = Numbers(count);
        generator = std::make_unique<NumberGenerator>(numbers.get());
        generator->Initialize(&host, host.GetPlatform(), host.GetLibrary());
        layout.Initialize(generator.get(), &host);
    }

    // One frame: queued slices first, then the layout.
    void Frame()
    {
        host.RunDispatcher();
        layout.Update();
    }
    // Frames until the layout stops moving; the number it took.
    int Settle(int limit = 1000)
    {
        int frames = 0;
        do {
            Frame();
            ++frames;
        } while (layout.IsScrolling() && frames < limit);
        Frame();
        return frames;
    }
    // An item waiting for clean-up still exists in the generator. It is left out here, so the
    // result holds only the items the layout still wants.
    std::vector<int> Realized()
    {
        std::vector<int> positions;
        for (int i = 0; i < generator->GetCount(); ++i)
            if (generator->GetItem(i) && !std::count(generator->GetPendingCleanup().begin(),
                                                     generator->GetPendingCleanup().end(), i))
                positions.push_back(i);
        return positions;
    }

    // Declared so that destruction runs from the layout back to the host, each object going before
    // those it points to.
    FakeHost host;
    boost::intrusive_ptr<VectorNotify<int>> numbers;
    std::unique_ptr<NumberGenerator> generator;
    TileLayout layout;
};

TEST_F(TileLayoutTest, TilesFillRowsLeftToRightAndRowsDownwards)
{
    layout.SetItemSize({160.0f, 160.0f, 0.0f});
    Frame();
    ASSERT_NE(generator->GetItem(4), nullptr);
    // 480 / 160 gives three columns, so item 4 is in column 1 of row 1.
    EXPECT_EQ(PositionOf(generator->GetItem(4)->GetNode()), Vector3F(160.0f, -160.0f, 0.0f));
    // Row 1 spans 160 to 320 and crosses the viewport's bottom at 300, so two rows of three are
    // realized.
    EXPECT_EQ(Realized(), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // A tile wider than the viewport still makes one column.
    layout.SetItemSize({600.0f, 100.0f, 0.0f});
    Frame();
    EXPECT_EQ(PositionOf(generator->GetItem(2)->GetNode()), Vector3F(0.0f, -200.0f, 0.0f));
}

TEST_F(TileLayoutTest, OnlyRowsMeetingTheViewportStayRealisedAsItScrolls)
{
    generator->SetRecycleItems(true);
    layout.SetItemSize({480.0f, 60.0f, 0.0f});
    layout.DisableMomentum();
    Frame();
    EXPECT_EQ(Realized(), (std::vector<int>{0, 1, 2, 3, 4}));
    // 240 steps of 25 ask for 6000, but the limit is 5700. It is reached at step 228, and the
    // remaining steps push against the end.
    for (int step = 1; step <= 240; ++step) {
        layout.ApplyScrollDelta({0.0f, 25.0f, 0.0f});
        Frame();
        const float offset = layout.GetScrollOffset().y;
        // Rows that only touch an edge are left out. At offset 25 rows 0 to 5 are expected; at 60
        // it is rows 1 to 5, because row 0 ends exactly at the top and row 6 starts exactly at the
        // bottom.
        const int first = static_cast<int>(offset / 60.0f);
        const int last = std::min(99, static_cast<int>(std::ceil((offset + 300.0f) / 60.0f)) - 1);
        std::vector<int> expected;
        for (int i = first; i <= last; ++i)
            expected.push_back(i);
        ASSERT_EQ(Realized(), expected) << "offset " << offset;
        for (int i : expected)
            ASSERT_FLOAT_EQ(PositionOf(generator->GetItem(i)->GetNode()).y, offset - 60.0f * static_cast<float>(i));
        // Time passes between steps only because it is advanced here.
        platform::clock::AdvanceFake(40 * 1000000);
    }
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, 100 * 60.0f - 300.0f) << "clamped at the end";
    // At most six rows are in view at once, while the scroll passes all 100.
    EXPECT_LE(generator->made, 20) << "items are recycled, not made for every row";
    EXPECT_LE(host.HostedCount(), 16u);
}

TEST_F(TileLayoutTest, ClampingStopsAtTheLastRow)
{
    Make(7);
    layout.SetItemSize({160.0f, 160.0f, 0.0f});
    Frame();
    layout.SetScrollOffset({0.0f, 10000.0f, 0.0f});
    // Seven tiles in three columns make three rows, so the limit is 480 - 300 = 180.
    // SetScrollOffset clamps at once; no frame is needed.
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, 3 * 160.0f - 300.0f);
    layout.SetAllowScrollToEnd(true);
    layout.SetScrollOffset({0.0f, 10000.0f, 0.0f});
    // With scrolling to the end allowed, the last row may stand alone at the top: 480 - 160 = 320.
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, 3 * 160.0f - 160.0f);
    Make(2);
    layout.SetAllowScrollToEnd(false);
    layout.SetScrollOffset({0.0f, 50.0f, 0.0f});
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, 0.0f) << "a grid shorter than the viewport does not scroll";
}

TEST_F(TileLayoutTest, FlingsComeToRestInsideTheEndsExactly)
{
    layout.SetItemSize({480.0f, 60.0f, 0.0f});
    const float maxY = 100 * 60.0f - 300.0f;
    struct Case {
        float start, velocity, dampenFactor, elasticity;
        float rest;  // -1: anywhere inside, else exactly this
    };
    // Only the first fling has room to stop inside. The others are driven into or past an end,
    // from large velocities down to 0.013 right at the limit, and must come to rest exactly on it.
    const Case cases[] = {
        {0.0f, 40.0f, 35.0f, 30.0f, -1.0f},
        {0.0f, -80.0f, 35.0f, 30.0f, 0.0f},
        {maxY, 120.0f, 35.0f, 30.0f, maxY},
        {maxY - 10.0f, 300.0f, 100.0f, 30.0f, maxY},
        {20.0f, -45.5f, 80.0f, 7.0f, 0.0f},
        {maxY, 0.013f, 35.0f, 30.0f, maxY},
        {maxY, 5.0f, 100.0f, 1.0f, maxY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " velocity " << c.velocity);
        layout.SetDampenFactor(c.dampenFactor);
        layout.SetElasticity(c.elasticity);
        layout.SetScrollOffset({0.0f, c.start, 0.0f});
        int finished = 0;
        layout.onMomentumFinish.Connect(&finished, [](int *n) { ++*n; });
        layout.ApplyMomentum({0.0f, c.velocity, 0.0f});
        const int frames = Settle();
        EXPECT_LT(frames, 1000) << "never came to rest";
        EXPECT_FALSE(layout.IsScrolling());
        const float y = layout.GetScrollOffset().y;
        // A negative rest is a marker, not an offset: where friction stops the fling is left open,
        // as long as it is within the limits.
        if (c.rest < 0.0f) {
            EXPECT_GE(y, 0.0f);
            EXPECT_LE(y, maxY);
        } else {
            EXPECT_EQ(y, c.rest);
        }
        // Passing an end and springing back is still one motion, so the finish is raised once.
        EXPECT_EQ(finished, 1);
        layout.onMomentumFinish.Disconnect(&finished, [](int *n) { ++*n; });
    }
}

TEST_F(TileLayoutTest, MotionHoldsVirtualisationBackUntilRest)
{
    layout.SetItemSize({480.0f, 60.0f, 0.0f});
    Frame();
    layout.ApplyMomentum({0.0f, 30.0f, 0.0f});
    Frame();
    Frame();
    EXPECT_EQ(host.Posted(), 0) << "no clean-up while the list moves";
    Settle();
    platform::clock::AdvanceFake(2000 * 1000000LL);
    // Each frame runs the dispatcher before the update, so clean-up queued by one frame is carried
    // out in the next; several frames let it drain.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_TRUE(generator->GetPendingCleanup().empty());
    // The generator's count includes items waiting for clean-up and Realized() does not, so equal
    // numbers mean nothing is left over.
    EXPECT_EQ(generator->GetRealizedCount(), static_cast<int>(Realized().size()));
}

TEST_F(TileLayoutTest, HitTestsFindTheItemDrawnUnderThePoint)
{
    struct Case {
        Vector3F tile;
        Vector3F offset;
        bool unclamped;
    };
    // The 600 wide tile can scroll sideways by 120, so 70 is allowed. Two columns of 200 fit
    // inside 480, so the offsets of 35 and -35 hold only with clamping disabled.
    const Case cases[] = {
        {{160.0f, 100.0f, 0.0f}, {0.0f, 130.0f, 0.0f}, false},
        {{600.0f, 100.0f, 0.0f}, {70.0f, 30.0f, 0.0f}, false},
        {{200.0f, 90.0f, 0.0f}, {35.0f, 45.0f, 0.0f}, true},
        {{200.0f, 90.0f, 0.0f}, {-35.0f, 10.0f, 0.0f}, true},
    };
    // Held where it is put: no spring pulls the offset back during the test.
    layout.DisableMomentum();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tile " << c.tile.x << " offset " << c.offset.x << "," << c.offset.y);
        // Set before the offset, which would otherwise be clamped as soon as it is applied.
        layout.SetDisableScrollClamping(c.unclamped);
        layout.SetItemSize(c.tile);
        Frame();
        layout.SetScrollOffset(c.offset);
        Frame();
        // If the offset had been clamped, the probes would still agree but would no longer test a
        // sideways shift.
        ASSERT_EQ(layout.GetScrollOffset().x, c.offset.x);
        int hits = 0;
        for (float x = 1.0f; x < 480.0f; x += 23.0f) {
            for (float down = 1.0f; down < 300.0f; down += 17.0f) {
                const int index = layout.GetIndexAtPoint(x, -down);
                // Which realised item is drawn there?
                int drawn = -1;
                // Finds the answer independently from the drawn positions, with left and top edges
                // inside a tile and right and bottom edges outside. With tiles 200 wide at offset
                // 35, column 1 spans 165 to 365, so the probe at x 369 must find nothing.
                for (int i = 0; i < generator->GetCount(); ++i) {
                    IListItem *item = generator->GetItem(i);
                    if (!item)
                        continue;
                    const Vector3F p = PositionOf(item->GetNode());
                    if (x >= p.x && x < p.x + c.tile.x && -down <= p.y && -down > p.y - c.tile.y)
                        drawn = i;
                }
                ASSERT_EQ(index, drawn) << "at (" << x << ", " << -down << ")";
                hits += index >= 0;
            }
        }
        // Two answers of -1 also agree, so at least one real hit is required.
        EXPECT_GT(hits, 0);
    }
    EXPECT_EQ(layout.GetIndexAtPoint(-1.0f, -10.0f), -1);
    EXPECT_EQ(layout.GetIndexAtPoint(10.0f, 10.0f), -1);
}

TEST_F(TileLayoutTest, JumpsScrollAsLittleAsTheAlignmentAllows)
{
    layout.SetItemSize({160.0f, 100.0f, 0.0f});
    Frame();
    layout.JumpToIndex(4);
    EXPECT_EQ(layout.GetScrollOffset().y, 0.0f) << "visible: no scroll";
    layout.JumpToIndex(30);
    // Item 30 is in row 10, which ends at 1100; showing its bottom edge needs an offset of 800.
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, 11 * 100.0f - 300.0f) << "closest: the row's bottom at the bottom";
    layout.JumpToIndex(30, tavra::ListAlignment::Top, tavra::ListAlignmentOptions::Snap);
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, 1000.0f);
    layout.JumpToIndex(99, tavra::ListAlignment::Top, tavra::ListAlignmentOptions::Snap);
    // Item 99 is in row 33 of 34. Its top at 3300 lies beyond the limit of 3100, so the limit wins
    // over the alignment.
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, 34 * 100.0f - 300.0f) << "not past the end";
    layout.JumpToIndex(100);
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().y, 34 * 100.0f - 300.0f) << "an index past the end does nothing";

    // Animate starts a motion instead of setting the offset, so the result can be checked only
    // after settling.
    layout.JumpToIndex(0, tavra::ListAlignment::Top, tavra::ListAlignmentOptions::Animate);
    EXPECT_TRUE(layout.IsScrolling());
    Settle();
    EXPECT_EQ(layout.GetScrollOffset().y, 0.0f);

    // A tile wider than the viewport: aligned right, its right edge is drawn at the viewport's.
    layout.SetItemSize({600.0f, 100.0f, 0.0f});
    Frame();
    layout.JumpToIndex(3, tavra::ListAlignment::Right | tavra::ListAlignment::Top, tavra::ListAlignmentOptions::Snap);
    Frame();
    // The tile is 600 wide and the viewport 480, so 120 of it has to be scrolled off to the left.
    EXPECT_FLOAT_EQ(layout.GetScrollOffset().x, 120.0f);
    const Vector3F drawn = PositionOf(generator->GetItem(3)->GetNode());
    EXPECT_FLOAT_EQ(drawn.x + 600.0f, 480.0f);
    EXPECT_FLOAT_EQ(drawn.y, 0.0f);
    // The point is at 590 across and 350 down in the content, which is row 3 of a single column.
    EXPECT_EQ(layout.GetIndexAtPoint(470.0f, -50.0f), 3);
}

TEST_F(TileLayoutTest, TheSelectionNodeFollowsTheSelectionAndIsNoItem)
{
    layout.SetItemSize({160.0f, 100.0f, 0.0f});
    tavra::Group highlight;
    layout.SetSelectionNode(&highlight);
    EXPECT_TRUE(host.Hosts(&highlight));
    Frame();
    // Nothing is selected yet, so the node is hosted but not shown.
    EXPECT_FALSE(highlight.GetVisible());
    generator->SelectIndex(4);
    Frame();
    EXPECT_TRUE(highlight.GetVisible());
    EXPECT_EQ(PositionOf(&highlight), PositionOf(generator->GetItem(4)->GetNode()));

    // Focus reaching the highlight itself selects nothing and raises nothing.
    EXPECT_NO_THROW(layout.NotifyChildHasFocus(&highlight));
    EXPECT_EQ(generator->GetSelectedIndex(), 4);

    int hides = 0;
    layout.ExtendHideSelector.Connect(&hides, [](int *n, Node *, out_param<bool> handled) {
        ++*n;
        handled.set(true);
    });
    // Clearing the selection raises the hide event straight away, without a frame.
    generator->SelectIndex(-1);
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(highlight.GetVisible()) << "a handler that handles the hiding keeps the node as it is";
    // The highlight is a local, so the layout has to release it before the test returns, ahead of
    // TearDown.
    layout.Finalize();
    EXPECT_FALSE(host.Hosts(&highlight));
}

TEST_F(TileLayoutTest, CollectionChangesWhileScrolledPlaceTheRightItems)
{
    layout.SetItemSize({480.0f, 60.0f, 0.0f});
    layout.DisableMomentum();
    Frame();
    // Puts row 10 at the top, so rows 10 to 14 fill the viewport and the changes to the first
    // entries happen out of view.
    layout.SetScrollOffset({0.0f, 600.0f, 0.0f});
    Frame();
    generator->SelectIndex(12);
    IListItem *selected = generator->GetItem(12);
    struct Case {
        const char *name;
        std::function<void()> change;
        int selection;
    };
    // The cases build on one another, so their order matters. The insert moves the selection from
    // 12 to 13 and the removal brings it back to 12. The replace keeps it, the move clears it, and
    // the reset therefore starts with none.
    const Case cases[] = {
        {"add above", [&] { numbers->insert(0, -1); }, 13},
        {"remove above", [&] { numbers->remove(1); }, 12},
        {"replace", [&] { numbers->ItemsReplaced.invoke(11, 3); }, 12},
        {"move", [&] { numbers->ItemsMoved.invoke(1, 2, 1); }, -1},
        {"reset", [&] { numbers->CollectionReset.invoke(); }, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        Frame();
        EXPECT_EQ(generator->GetSelectedIndex(), c.selection);
        // Places follow the index, not the element: index 12 must be at 600 - 720 = -120 after
        // each change, as the offset stays at 600.
        for (int i = 10; i < 15; ++i) {
            IListItem *item = generator->GetItem(i);
            ASSERT_NE(item, nullptr) << i;
            EXPECT_FLOAT_EQ(PositionOf(item->GetNode()).y, 600.0f - 60.0f * static_cast<float>(i));
            EXPECT_EQ(item->GetSelected(), i == c.selection);
        }
        // Only the insert gives 13. The item fetched at 12 before the change must have moved
        // along, not been made anew.
        if (c.selection == 13) {
            EXPECT_EQ(generator->GetItem(13), selected) << "the same item follows its element";
        }
    }
}

TEST_F(TileLayoutTest, MisuseIsTracedAndSurvived)
{
    testsupport::TraceCollector traces;
    TileLayout loose;
    loose.Finalize();
    EXPECT_TRUE(traces.Asserted(u"m_Initialized"));
    loose.Initialize(nullptr, &host);
    EXPECT_TRUE(traces.Asserted(u"pGenerator != NULL"));
    EXPECT_FALSE(loose.Update());
    EXPECT_EQ(loose.GetIndexAtPoint(10.0f, -10.0f), -1);
    EXPECT_FALSE(loose.AcceptFocus(tavra::FocusMovedDirection::None));
    // The assert expected here shows that the earlier Initialize, despite its null generator, left
    // the layout marked as initialized.
    loose.Initialize(generator.get(), &host);
    EXPECT_TRUE(traces.Asserted(u"!m_Initialized"));
    loose.Finalize();
}

} // namespace
