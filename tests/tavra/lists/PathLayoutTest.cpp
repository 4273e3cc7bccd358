// The path layout: script answers move, fade, scale and turn items; items that
// already exist glide towards new values, new ones take them at once.
#include "tests/tavra/lists/ListFixtures.h"

#include "tavra/include/PathLayout.h"

#include <gtest/gtest.h>

namespace {

using namespace liststest;
using tavra::PathLayout;

// Reads where the node is now, which during a glide is not yet its target, as floats that compare
// with plain literals.
Vector3F PositionOf(Node *node)
{
    return Vector3F(node->GetPosition().GetRef());
}

// Lays out 30 numbers as items of 160 by 100 in a view of 480 by 300, which makes three columns
// and three rows in view. Each test sets its paths and handlers first and then calls Update, one
// call being one frame.
class PathLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        numbers = Numbers(30);
        generator = std::make_unique<NumberGenerator>(numbers.get());
        generator->Initialize(&host, host.GetPlatform(), host.GetLibrary());
        layout.SetItemSize({160.0f, 100.0f, 0.0f});
        layout.DisableMomentum();
        layout.Initialize(generator.get(), &host);
    }
    void TearDown() override
    {
        // The layout was given a bare pointer to the generator, so it has to let go before the
        // generator is destroyed.
        layout.Finalize();
        generator.reset();
    }

    FakeHost host;
    boost::intrusive_ptr<VectorNotify<int>> numbers;
    std::unique_ptr<NumberGenerator> generator;
    PathLayout layout;
};

TEST_F(PathLayoutTest, WithoutPathsItPlacesLikeTheTileLayoutAndReportsEachItem)
{
    std::vector<std::pair<int, Vector3F>> arranged;
    layout.OnItemArranged.Connect(&arranged, [](std::vector<std::pair<int, Vector3F>> *log, int index, Node *,
                                                Vector3F *position, Vector3F *point) {
        log->push_back({index, *position});
        // The point is the position as a share of the view, with y turned to grow downwards: (160,
        // -100) gives (1/3, 1/3).
        EXPECT_FLOAT_EQ(point->x, position->x / 480.0f);
        EXPECT_FLOAT_EQ(point->y, -position->y / 300.0f);
    });
    layout.Update();
    ASSERT_NE(generator->GetItem(4), nullptr);
    // With three columns, item 4 is in column 1 of row 1: x is 1 * 160 and y is -1 * 100, as rows
    // go down towards negative y.
    EXPECT_EQ(PositionOf(generator->GetItem(4)->GetNode()), Vector3F(160.0f, -100.0f, 0.0f));
    ASSERT_FALSE(arranged.empty());
    EXPECT_EQ(arranged.front(), std::make_pair(0, Vector3F()));
}

TEST_F(PathLayoutTest, PathAnswersPlaceNewItemsAtOnceAndExistingOnesGlide)
{
    layout.UsePositionPath = true;
    layout.UseOpacityPath = true;
    // The handlers get this variable's address, so a later change alters their answers without
    // connecting them again.
    float shift = 0.0f;
    layout.ExtendGetPositionAtPoint.Connect(&shift, [](float *dx, int, Vector3F *position, Vector3F *,
                                                       out_param<Vector3F> result, out_param<bool> handled) {
        result.set(Vector3F(position->x + *dx, position->y, 0.0f));
        handled.set(true);
    });
    layout.ExtendGetOpacityAtPoint.Connect(&shift, [](float *, int index, Vector3F *, Vector3F *,
                                                      out_param<float> result, out_param<bool> handled) {
        result.set(index == 0 ? 50.0f : 100.0f);
        handled.set(true);
    });
    layout.Update();
    Node *first = generator->GetItem(0)->GetNode();
    EXPECT_EQ(PositionOf(first), Vector3F(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(first->GetOpacity().GetRef().ToFloat(), 50.0f);

    // The path moves: the existing item covers 1/12 of the way per frame and lands exactly.
    shift = 120.0f;
    // The layout cannot see that shift changed, so it has to be told that the answers are out of
    // date.
    layout.NotifyPathChanged();
    layout.Update();
    // The way is 120 units, so the first frame covers 120 / 12 = 10.
    EXPECT_NEAR(PositionOf(first).x, 10.0f, 0.01f);
    // Starts at 1 to count the update just made.
    int frames = 1;
    // The limit turns a glide that never settles into a failed check instead of an endless loop.
    while (layout.IsLayoutDirty() && frames < 500) {
        layout.Update();
        ++frames;
    }
    EXPECT_LT(frames, 500);
    // An exact comparison: the glide must end on the target itself, not just near it.
    EXPECT_EQ(PositionOf(first), Vector3F(120.0f, 0.0f, 0.0f));
}

TEST_F(PathLayoutTest, AnUnhandledAnswerKeepsTheGridAndDefaults)
{
    layout.UsePositionPath = true;
    layout.UseScalePath = true;
    layout.UseRotationPath = true;
    // This handler gives a position but leaves the handled flag alone. The scale and rotation
    // paths are switched on with no handler connected at all, so both ways of having no answer are
    // covered.
    layout.ExtendGetPositionAtPoint.Connect(&layout, [](PathLayout *, int, Vector3F *, Vector3F *,
                                                        out_param<Vector3F> result, out_param<bool>) {
        result.set(Vector3F(999.0f, 999.0f, 0.0f));  // not handled: ignored
    });
    layout.Update();
    Node *node = generator->GetItem(1)->GetNode();
    // Item 1 stays in its grid place, column 1 of row 0, with scale 1 and no rotation.
    EXPECT_EQ(PositionOf(node), Vector3F(160.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vector3F(node->GetScale().GetRef()), Vector3F(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Vector3F(node->GetRotation().GetRef()), Vector3F());
}

TEST_F(PathLayoutTest, AWiderRealisedRegionRealisesMoreRows)
{
    layout.Update();
    // Three rows of 100 fill the height of 300, with three items in each.
    EXPECT_EQ(generator->GetRealizedCount(), 9);
    // The region arrives filled in, so the handler can widen what is there. Doubling the height to
    // 600 gives six rows of three, 18 items. Unlike a position answer, the new region is expected
    // to count although the handled flag is left alone.
    layout.ExtendGetRealizedViewport.Connect(&layout, [](PathLayout *, out_param<Vector3F>, out_param<Vector3F> region,
                                                         out_param<bool>) {
        Vector3F r = region.get();
        r.y *= 2.0f;
        region.set(r);
    });
    layout.NotifyPathChanged();
    layout.Update();
    EXPECT_EQ(generator->GetRealizedCount(), 18);
}

} // namespace
