// A node's rarely set properties ("Rotation", "Center", "Position Centering",
// "Focusable", the four focus names) and the list's maker that makes them when first named: found by
// name as before, loaded from documents, never registered by a blank copy.
#include "tavra/include/Group.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/PropertyList.h"
#include "tavra/include/StringProperty.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/Narrow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Narrow;

using tavra::Group;
using tavra::IDeserializerNode;
using tavra::PropertyBase;
using tavra::PropertyList;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentValue;

struct Rare {
    const char16_t *name;
    bool animatable;
};
constexpr Rare kRareNames[] = {
    {u"Rotation", true},         {u"Center", true},           {u"Position Centering", false},
    {u"Focusable", false},       {u"Up Focus Name", false},   {u"Down Focus Name", false},
    {u"Left Focus Name", false}, {u"Right Focus Name", false},
};

MovieDocumentNode Entry(const std::u16string &name, MovieDocumentValue value)
{
    return std::move(MovieDocumentNode(u"Property").Value(u"Name", name).Value(u"Value", std::move(value)));
}

// Writes the asset entry as a binary document and loads its properties into the group.
void LoadInto(Group &group, const MovieDocumentNode &asset)
{
    const auto bytes = testsupport::MovieDocumentWriter::Write(asset);
    tavra::BinaryDeserializer document;
    IDeserializerNode::Ptr node;
    ASSERT_TRUE(document.LoadFromMemory(bytes.data(), bytes.size(), u"\\Movies\\m.tavra"));
    ASSERT_TRUE(document.GetChild(NameHash(u"Asset"), node));
    ASSERT_TRUE(group.GetPropertyList()->Load(*node));
}

TEST(NodeExtrasTest, EveryRareNameFindsOnePropertyThatTheAccessorsShare)
{
    for (const Rare &rare : kRareNames) {
        Group node;
        PropertyBase *found = node.GetPropertyList()->Find(NameHash(rare.name));
        ASSERT_NE(found, nullptr) << Narrow(Bstrlib::BString(rare.name));
        EXPECT_EQ(node.GetPropertyList()->Find(NameHash(rare.name)), found);
        EXPECT_EQ(found->IsAnimatable(), rare.animatable) << Narrow(Bstrlib::BString(rare.name));
    }
    Group node;
    node.SetFocusUpName(Bstrlib::BString(u"up"));
    auto *up = dynamic_cast<tavra::StringProperty *>(node.GetPropertyList()->Find(NameHash(u"Up Focus Name")));
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(Narrow(up->Get()), "up");
    EXPECT_EQ(node.GetPropertyList()->Find(NameHash(u"Position Centering")), &node.GetPositionCentering());
    EXPECT_EQ(node.GetPropertyList()->Find(NameHash(u"Rotation")), &node.GetRotation());
    EXPECT_EQ(node.GetPropertyList()->Find(NameHash(u"Center")), &node.GetCenter());
    EXPECT_EQ(node.GetPropertyList()->Find(NameHash(u"Not A Node Property")), nullptr);
}

TEST(NodeExtrasTest, ADocumentSetsThemThroughTheList)
{
    MovieDocumentNode asset(u"Asset");
    asset.Child(Entry(u"Focusable", true))
        .Child(Entry(u"Up Focus Name", std::u16string(u"a")))
        .Child(Entry(u"Right Focus Name", std::u16string(u"b")))
        .Child(Entry(u"Position Centering", true));
    Group group;
    ASSERT_NO_FATAL_FAILURE(LoadInto(group, asset));
    EXPECT_TRUE(group.GetFocusable());
    EXPECT_TRUE(group.GetPositionCentering().Get());
    EXPECT_EQ(Narrow(group.GetFocusUpName()), "a");
    EXPECT_EQ(Narrow(group.GetFocusRightName()), "b");
    EXPECT_EQ(Narrow(group.GetFocusDownName()), "");
}

TEST(NodeExtrasTest, KeyframesLoadedIntoAMadePropertyAnimateTheNode)
{
    using tavra::Vector3;
    using lodrin::fixed;
    MovieDocumentNode keyframes(u"Keyframes");
    keyframes.Child(std::move(MovieDocumentNode(u"Keyframe").Value(u"Frame", 1).Value(u"Value", Vector3())))
        .Child(std::move(MovieDocumentNode(u"Keyframe")
                             .Value(u"Frame", 3)
                             .Value(u"Value", Vector3(fixed(), fixed(), fixed::FromInt(90)))));
    MovieDocumentNode asset(u"Asset");
    asset.Child(std::move(MovieDocumentNode(u"Property")
                              .Value(u"Name", std::u16string(u"Rotation"))
                              .Value(u"Animated", true)
                              .Child(std::move(keyframes))));
    Group group;
    ASSERT_NO_FATAL_FAILURE(LoadInto(group, asset));
    EXPECT_EQ(group.GetPropertyList()->GetAnimationCounter(), 1);
    tavra::UpdateContext context;
    ASSERT_TRUE(group.GetPropertyList()->Update(context, 3));
    EXPECT_EQ(group.GetRotation().Get(), Vector3(fixed(), fixed(), fixed::FromInt(90)));
    ASSERT_TRUE(group.GetPropertyList()->Update(context, 2));
    EXPECT_EQ(group.GetRotation().Get(), Vector3(fixed(), fixed(), fixed::FromInt(45)));
}

TEST(NodeExtrasTest, ABlankCopyRegistersNoneOfThem)
{
    Group original;
    const Group &source = original;
    tavra::Node copy(source);
    copy.SetFocusable(true);
    copy.SetFocusLeftName(Bstrlib::BString(u"left"));
    EXPECT_TRUE(copy.GetFocusable());
    EXPECT_EQ(Narrow(copy.GetFocusLeftName()), "left");
    for (const Rare &rare : kRareNames)
        EXPECT_EQ(copy.GetPropertyList()->Find(NameHash(rare.name)), nullptr) << Narrow(Bstrlib::BString(rare.name));
}

// The extras lie in a block of their own, at a distance from the node that
// differs from node to node: tables shared by every list, never freed, must
// not be made for each such distance, or they grow as nodes come and go.
TEST(NodeExtrasTest, NodesComingAndGoingMakeNoSharedTables)
{
    // The tables a node's own members lead to, made once for the class.
    {
        Group first;
        ASSERT_NE(first.GetPropertyList()->Find(NameHash(u"Rotation")), nullptr);
    }
    const int before = PropertyList::GetSharedTableCount();
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<Group>> nodes;
        for (int i = 0; i < 64; ++i)
            nodes.push_back(std::make_unique<Group>());
        // Named in reverse, so each node's extras lie at another distance from it.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            Group &node = **it;
            PropertyBase *rotation = node.GetPropertyList()->Find(NameHash(u"Rotation"));
            ASSERT_EQ(rotation, &node.GetRotation());
            for (const Rare &rare : kRareNames)
                ASSERT_NE(node.GetPropertyList()->Find(NameHash(rare.name)), nullptr);
        }
    }
    EXPECT_EQ(PropertyList::GetSharedTableCount(), before);
}

// An owner that makes one property on demand, the way a node makes its rare ones.
struct Maker {
    Maker() { list.SetMaker(&Maker::Make, this); }
    static PropertyBase *Make(void *owner, uint32_t hash)
    {
        auto *self = static_cast<Maker *>(owner);
        ++self->asked;
        if (hash != NameHash(u"Late") || self->made)
            return nullptr;
        self->made = true;
        self->list.Add(hash, &self->late);
        return &self->late;
    }

    PropertyList list;
    tavra::StringProperty late;
    bool made = false;
    int asked = 0;
};

TEST(NodeExtrasTest, TheMakerIsAskedOnlyForNamesTheListDoesNotHold)
{
    Maker owner;
    EXPECT_EQ(owner.list.Find(NameHash(u"Other")), nullptr);
    EXPECT_EQ(owner.asked, 1);
    EXPECT_EQ(owner.list.GetCount(), 0);
    EXPECT_EQ(owner.list.Find(NameHash(u"Late")), &owner.late);
    EXPECT_EQ(owner.list.Find(NameHash(u"Late")), &owner.late);
    EXPECT_EQ(owner.asked, 2) << "a registered property is found without the maker";
    EXPECT_EQ(owner.list.GetCount(), 1);
}

} // namespace
