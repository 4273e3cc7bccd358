// What an update pass reads of a node: "In Frame", "Duration" and "Visible" come
// from copies kept beside the rest of what a pass reads. Whatever way a value
// changes (setter, property object, document, blank copy), the next pass follows it.
#include "tavra/include/BoolProperty.h"
#include "tavra/include/DisplayList.h"
#include "tavra/include/Group.h"
#include "tavra/include/IntProperty.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tests/support/MovieDocumentWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using tavra::BoolProperty;
using tavra::Group;
using tavra::IDeserializerNode;
using tavra::IntProperty;
using tavra::MovieClip;
using tavra::ObjectContext;
using tavra::UpdateContext;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentWriter;

struct Window {
    int inFrame;
    int duration;
    bool visible;
};

// Loads the three values as a document's "Property" entries.
void LoadDocument(Group &node, const Window &window)
{
    MovieDocumentNode asset(u"Asset");
    asset.Child(MovieDocumentNode(u"Property").Value(u"Name", std::u16string(u"In Frame")).Value(u"Value", window.inFrame));
    asset.Child(MovieDocumentNode(u"Property").Value(u"Name", std::u16string(u"Duration")).Value(u"Value", window.duration));
    asset.Child(MovieDocumentNode(u"Property").Value(u"Name", std::u16string(u"Visible")).Value(u"Value", window.visible));
    const auto bytes = MovieDocumentWriter::Write(asset);
    tavra::BinaryDeserializer document;
    IDeserializerNode::Ptr entry;
    // A failed ASSERT returns from this function only, which is why it returns void; the test then
    // goes on with whatever the node held.
    ASSERT_TRUE(document.LoadFromMemory(bytes.data(), bytes.size(), u"\\pass.tavra"));
    ASSERT_TRUE(document.GetChild(NameHash(u"Asset"), entry));
    ASSERT_TRUE(node.GetPropertyList()->Load(*entry));
}

// One route by which values reach a node. `apply` has to set all three, since the test checks both
// the window and the visibility after each call.
struct Way {
    const char *name;
    std::function<void(Group &, const Window &)> apply;
};

const Way kWays[] = {
    {"setters",
     [](Group &node, const Window &window) {
         node.SetInFrame(window.inFrame);
         node.SetDuration(window.duration);
         node.SetVisible(window.visible);
     }},
    {"property objects",
     [](Group &node, const Window &window) {
         // The cast gives null for a property that was not found as well as for one of another
         // type, so one check covers both before anything is dereferenced.
         auto *inFrame = dynamic_cast<IntProperty *>(node.GetPropertyList()->Find(NameHash(u"In Frame")));
         auto *duration = dynamic_cast<IntProperty *>(node.GetPropertyList()->Find(NameHash(u"Duration")));
         auto *visible = dynamic_cast<BoolProperty *>(node.GetPropertyList()->Find(NameHash(u"Visible")));
         ASSERT_TRUE(inFrame && duration && visible);
         *inFrame = window.inFrame;
         // Written with Set while the other two use assignment, so both forms of writing a
         // property are exercised.
         duration->Set(window.duration);
         *visible = window.visible;
     }},
    {"document", LoadDocument},
};

class NodePassTest : public ::testing::Test {
protected:
    NodePassTest()
    {
        clip.Stop();
        EXPECT_TRUE(clip.OnAttached(ObjectContext()));
    }

    // The frames out of 1..12 on which the node was drawn, and whether it was
    // drawn visible on each of them.
    std::pair<std::vector<int>, std::vector<bool>> Run(Group *node)
    {
        std::vector<int> live;
        std::vector<bool> visible;
        // Twelve frames reach past both windows used below: 5 to 7 and 2 to 11 each leave a frame
        // without the node on either side.
        for (int frame = 1; frame <= 12; ++frame) {
            clip.SetCurrentFrame(frame);
            UpdateContext context;
            clip.Update(context);
            // Visibility is noted on live frames only, so entry i of both vectors speaks of the
            // same frame.
            if (clip.GetDisplayList()->Contains(node)) {
                live.push_back(frame);
                visible.push_back(node->GetEffectiveVisibility());
            }
        }
        return {live, visible};
    }

    MovieClip clip;
};

TEST_F(NodePassTest, ThePassFollowsEveryWayTheFrameWindowAndVisibilityChange)
{
    for (const Way &way : kWays) {
        SCOPED_TRACE(way.name);
        // New nodes for each way, so a value left by one way cannot make the next one pass.
        auto *parent = new Group;
        auto *node = new Group;
        ASSERT_TRUE(clip.Attach(parent));
        ASSERT_TRUE(parent->Attach(node));
        EXPECT_EQ(Run(node).first.size(), 12u) << "live from frame 1 for 40 frames";

        // The window stops before in frame plus duration: 5 + 3 = 8, so 7 is the last live frame.
        way.apply(*node, {5, 3, false});
        const auto windowed = Run(node);
        EXPECT_EQ(windowed.first, (std::vector<int>{5, 6, 7}));
        EXPECT_EQ(windowed.second, (std::vector<bool>{false, false, false}));

        // Changes values that earlier passes have already read. 2 + 10 = 12 gives the ten frames 2
        // to 11, and visibility now goes from false to true.
        way.apply(*node, {2, 10, true});
        const auto moved = Run(node);
        EXPECT_EQ(moved.first, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        EXPECT_EQ(moved.second, std::vector<bool>(10, true));

        // Hidden by its parent: the node's own value is still read.
        parent->SetVisible(false);
        EXPECT_EQ(Run(node).second, std::vector<bool>(10, false));
        // Detached before it is deleted, which also leaves the clip without nodes for the next
        // way.
        ASSERT_TRUE(clip.Detach(parent));
        delete parent;
    }
}

// A blank copy answers to no type, so no list takes it: it is updated directly.
TEST_F(NodePassTest, ABlankCopyIsLiveNowhereUntilItsWindowIsSet)
{
    Group original;
    original.SetInFrame(3);
    original.SetDuration(2);
    Group copy(original);
    ObjectContext context;
    // The copy is not a child of the clip, so the context that Attach would otherwise arrange is
    // filled in by hand, and OnDetached ends it below.
    context.parent = &clip;
    context.clip = &clip;
    ASSERT_TRUE(copy.OnAttached(context));
    // Sets the frame on the clip but updates only the copy, with a fresh list, so an entry can
    // come from this pass alone.
    const auto drawnAt = [&](int frame) {
        clip.SetCurrentFrame(frame);
        tavra::DisplayList list;
        UpdateContext pass;
        pass.DisplayList = &list;
        copy.Update(pass);
        return list.Contains(&copy);
    };
    EXPECT_EQ(copy.GetInFrame(), 0);
    EXPECT_EQ(copy.GetDuration(), 0);
    // With in frame 0 and duration 0 the window is empty: no frame is both at least 0 and below 0.
    EXPECT_FALSE(drawnAt(0));
    EXPECT_FALSE(drawnAt(1));

    // The in frame stays 0, so the window becomes 0 to 3 and frame 4 is the first one outside.
    copy.SetDuration(4);
    EXPECT_TRUE(drawnAt(0));
    EXPECT_TRUE(drawnAt(3));
    EXPECT_FALSE(drawnAt(4));
    EXPECT_FALSE(copy.GetEffectiveVisibility()) << "a blank copy starts hidden";
    copy.SetVisible(true);
    // Effective visibility is worked out by a pass, so one has to run between the setter and the
    // check.
    EXPECT_TRUE(drawnAt(1));
    EXPECT_TRUE(copy.GetEffectiveVisibility());
    EXPECT_TRUE(copy.OnDetached());
}

} // namespace
