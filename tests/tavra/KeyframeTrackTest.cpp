/*
 * Checks how animated properties read keyframes from a document and follow them when their list is
 * updated, along with the growing and owning behaviour of the list container. Most keyframe tests
 * take one path: a vector of keys becomes an in-memory binary document, a property list loads its
 * asset node, and updates at chosen frames write the property's value. Loading must come before
 * updating, because it fills the track and raises the list's animation counter. The last two tests
 * use the container alone, and one of them gathers debug traces in a shared global vector.
 */
#include "tavra/include/BoolProperty.h"
#include "tavra/include/ColorProperty.h"
#include "tavra/include/Debug.h"
#include "tavra/include/FixedProperty.h"
#include "tavra/include/IntProperty.h"
#include "tavra/include/List.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/PropertyList.h"
#include "tavra/include/StringProperty.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavra;
using lodrin::fixed;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentValue;
using testsupport::MovieDocumentWriter;

namespace {

using testsupport::CollectTrace;
using testsupport::g_traces;

// Describes one keyframe node to write. With hasFrame or hasValue false the matching attribute is
// left out of the document altogether, so the number given for it here has no effect.
struct Key {
    bool hasFrame;
    int frame;
    MovieDocumentValue value;
    bool hasValue = true;
};

// An asset node with one animated property entry holding the keyframes in the given order.
IDeserializerNode::Ptr AnimatedAsset(const std::u16string &name, const std::vector<Key> &keys, bool withKeyframes = true)
{
    MovieDocumentNode keyframes(u"Keyframes");
    for (const Key &key : keys) {
        MovieDocumentNode keyframe(u"Keyframe");
        if (key.hasFrame)
            keyframe.Value(u"Frame", key.frame);
        if (key.hasValue)
            keyframe.Value(u"Value", key.value);
        keyframes.Child(std::move(keyframe));
    }
    MovieDocumentNode property(u"Property");
    property.Value(u"Name", name).Value(u"Animated", true);
    if (withKeyframes)
        property.Child(std::move(keyframes));
    MovieDocumentNode asset(u"Asset");
    asset.Child(std::move(property));

    // The tree is written to bytes and read back, so the keyframes pass through the real binary
    // reader rather than being handed to the track directly.
    const auto bytes = MovieDocumentWriter::Write(asset);
    BinaryDeserializer document;
    IDeserializerNode::Ptr node;
    // EXPECT is used here because the fatal ASSERT macros need a function returning void. On
    // failure a null node can reach the caller, which has to check it.
    EXPECT_TRUE(document.LoadFromMemory(bytes.data(), bytes.size(), u"\\m.tavra"));
    EXPECT_TRUE(document.GetChild(NameHash(u"Asset"), node));
    // Both the bytes and the document are locals that die on return, while the caller goes on to
    // read the node, so these tests depend on a node outliving the document it came from.
    return node;
}

template <class P>
void LoadAnimated(PropertyList &list, P &property, const std::vector<Key> &keys)
{
    // The property is made animatable and put in the list before Load runs. The hash it is
    // registered under comes from the same name the document entry carries, which is what joins
    // the two.
    property.SetAnimatable(true);
    list.Add(NameHash(u"Value"), &property);
    auto node = AnimatedAsset(u"Value", keys);
    // A failed ASSERT leaves only this helper. The calling test carries on, with a property that
    // never received its keyframes.
    ASSERT_TRUE(node);
    list.Load(*node);
}

TEST(KeyframeTrackTest, EasedTypesMoveLinearlyBetweenKeyframesAndHoldOutside)
{
    PropertyList list;
    FixedProperty value;
    // Values are raw fixed-point numbers with 16 fractional bits, so 100 << 16 is the same number
    // as fixed::FromInt(100).
    LoadAnimated(list, value, {{true, 10, 0}, {true, 20, 100 << 16}});
    ASSERT_EQ(list.GetAnimationCounter(), 1);

    struct Case {
        int frame;
        int expected;
    };
    UpdateContext context;
    // Halfway between the keys, frame 15 gives 0 + 100 * 5 / 10 = 50. Frames 5 and -3 lie before
    // the first key and take its 0, while 25 lies after the last and takes its 100.
    for (const Case c : {Case{5, 0}, Case{10, 0}, Case{15, 50}, Case{20, 100}, Case{25, 100}, Case{-3, 0}}) {
        // Setting -1 first proves that each update writes the value. Without it, an expected 0 or
        // 100 could simply be left over from the case before.
        value.Set(fixed::FromInt(-1));
        list.Update(context, c.frame);
        EXPECT_EQ(value.Get(), fixed::FromInt(c.expected)) << "frame " << c.frame;
    }
    EXPECT_FALSE(context.UpdateRequested) << "keyframes never ask for another frame";
}

TEST(KeyframeTrackTest, DocumentOrderDoesNotMatterAndAMissingFrameIsZero)
{
    PropertyList list;
    IntProperty value;
    // Four nodes give three keys: the one without a frame lands on 0, and the second at frame 30
    // overwrites 300 with 330. The track ends up sorted as 0, 10, 30.
    LoadAnimated(list, value, {{true, 30, 300}, {false, 0, 0}, {true, 10, 100}, {true, 30, 330}});
    const auto &track = value.GetKeyframeTrack();
    ASSERT_EQ(track.GetCount(), 3);
    EXPECT_EQ(track[0].frame, 0);
    EXPECT_EQ(track[1].frame, 10);
    EXPECT_EQ(track[2].frame, 30);
    EXPECT_EQ(track[2].value, 330) << "a keyframe at an existing frame replaces its value";

    UpdateContext context;
    // Between 10 and 30 this is 100 + (330 - 100) * 10 / 20 = 215. Had the replaced 300 survived,
    // the result would be 200.
    list.Update(context, 20);
    EXPECT_EQ(value.Get(), 215);
    list.Update(context, 5);
    EXPECT_EQ(value.Get(), 50);
}

TEST(KeyframeTrackTest, InterpolationFollowsTheType)
{
    UpdateContext context;

    PropertyList colours;
    ColorProperty colour;
    // Frame 2 is the midpoint, where each colour channel would be 127.5 and the fraction is
    // dropped to give 127. Alpha is 255 in both keys and stays there.
    LoadAnimated(colours, colour, {{true, 1, Color(0, 0, 0, 255)}, {true, 3, Color(255, 255, 255, 255)}});
    colours.Update(context, 2);
    EXPECT_EQ(colour.Get(), Color(127, 127, 127, 255));

    PropertyList flags;
    BoolProperty flag;
    LoadAnimated(flags, flag, {{true, 0, false}, {true, 10, true}});
    flags.Update(context, 9);
    EXPECT_FALSE(flag.Get()) << "steps hold the earlier value";
    flags.Update(context, 10);
    EXPECT_TRUE(flag.Get());

    PropertyList texts;
    StringProperty text;
    LoadAnimated(texts, text, {{true, 0, std::u16string(u"one")}, {true, 4, std::u16string(u"two")}});
    texts.Update(context, 3);
    EXPECT_EQ(text.Get(), Bstrlib::BString(u"one"));
    texts.Update(context, 7);
    EXPECT_EQ(text.Get(), Bstrlib::BString(u"two"));

    PropertyList numbers;
    IntProperty number;
    // One third of the way to -10 is -3.33. Rounding down would give -4, so the expected -3 tells
    // the two roundings apart.
    LoadAnimated(numbers, number, {{true, 0, 0}, {true, 3, -10}});
    numbers.Update(context, 1);
    EXPECT_EQ(number.Get(), -3) << "truncation toward zero";
}

TEST(KeyframeTrackTest, AKeyframedPropertyFiresEveryUpdate)
{
    PropertyList list;
    FixedProperty value;
    LoadAnimated(list, value, {{true, 0, 0x10000}});
    int fired = 0;
    // The unary plus turns the captureless lambda into a plain function pointer, and the event
    // passes the connected address back as the first argument.
    value.OnValueChanged.Connect(&fired, +[](int *count, const fixed &) { ++*count; });
    UpdateContext context;
    // With a single key the value is the same at all three frames, yet each update still fires, so
    // handlers cannot take a call as proof of a change.
    for (int frame = 0; frame < 3; ++frame)
        list.Update(context, frame);
    EXPECT_EQ(fired, 3);
}

TEST(KeyframeTrackTest, ABrokenKeyframeKeepsTheEarlierOnesAndIsNotCounted)
{
    PropertyList list;
    FixedProperty value(fixed::FromInt(4));
    int fired = 0;
    value.OnValueChanged.Connect(&fired, +[](int *count, const fixed &) { ++*count; });
    // The second keyframe has no Value.
    LoadAnimated(list, value, {{true, 0, 0x10000}, {true, 5, 0, false}, {true, 9, 0}});
    // Reading stops at the key without a value: the first stays in the track and the valid one at
    // frame 9 is not added. As the property is not counted either, its initial 4 remains.
    EXPECT_EQ(value.GetKeyframeTrack().GetCount(), 1);
    EXPECT_EQ(list.GetAnimationCounter(), 0);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(value.Get(), fixed::FromInt(4));
}

TEST(KeyframeTrackTest, AnEmptyKeyframeListLoadsAndCountsButChangesNothing)
{
    PropertyList list;
    FixedProperty value(fixed::One());
    // An empty Keyframes node is a successful load, unlike a broken key, so the counter rises to 1
    // even though there is no key to take a value from.
    LoadAnimated(list, value, {});
    EXPECT_EQ(list.GetAnimationCounter(), 1);
    UpdateContext context;
    list.Update(context, 0);
    EXPECT_EQ(value.Get(), fixed::One());
}

TEST(KeyframeTrackTest, KeyframesPauseDuringARunAndTakeOverAfterIt)
{
    PropertyList list;
    FixedProperty value;
    LoadAnimated(list, value, {{true, 0, 7 << 16}});
    std::vector<int> fired;
    value.OnValueChanged.Connect(&fired, +[](std::vector<int> *seen, const fixed &v) { seen->push_back(v.ToInt()); });

    value.Interpolate(fixed(), fixed::FromInt(2), 1, 0, 0);
    UpdateContext context;
    for (int i = 0; i < 4; ++i)
        list.Update(context, 0);
    // The run supplies 0, 2 and 2. Only then does the key's 7 come through, although its frame 0
    // was the current frame in each update.
    EXPECT_EQ(fired, (std::vector<int>{0, 2, 2, 7}));
    EXPECT_EQ(list.GetAnimationCounter(), 1) << "the keyframes stay counted";
}

TEST(KeyframeTrackTest, AListWithNothingToAnimateUpdatesNoProperty)
{
    PropertyList list;
    FixedProperty value;
    value.SetAnimatable(true);
    list.Add(NameHash(u"Value"), &value);
    // The key goes straight into the track instead of through the list's Load, so the list has no
    // animation to run, and its update leaves the property at zero without firing.
    value.GetKeyframeTrack().AddKeyframe(0, fixed::FromInt(3));
    int fired = 0;
    value.OnValueChanged.Connect(&fired, +[](int *count, const fixed &) { ++*count; });
    UpdateContext context;
    list.Update(context, 0);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(value.Get(), fixed());
}



TEST(KeyframeTrackTest, ListsGrowByTheirStepAndReportIndexesOutside)
{
    List<int> list;
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(list.Add(i));
    EXPECT_EQ(list.GetCount(), 9);
    EXPECT_EQ(list.GetCapacity(), 16);
    EXPECT_EQ(list[8], 8);

    g_traces.clear();
    Debug::OnTrace.Connect(&CollectTrace);
    // Index 9 equals the count, so it is refused although the capacity is 16: the check is against
    // entries held, not slots allocated. The write is dropped, and the bad read that follows still
    // yields 0.
    list[9] = 42;
    EXPECT_EQ(list[-1], 0) << "never memory outside the list";
    Debug::OnTrace.Disconnect(&CollectTrace);
    ASSERT_EQ(g_traces.size(), 2u);
    EXPECT_NE(g_traces[0].find(u"value >= 0 && value < m_nSize"), std::u16string::npos);
    EXPECT_EQ(list.GetCount(), 9);
}

TEST(KeyframeTrackTest, AnOwningListDeletesItsEntries)
{
    struct Counted {
        explicit Counted(int *live) : live(live) { ++*live; }
        ~Counted() { --*live; }
        int *live;
    };
    int live = 0;
    {
        // The true argument makes the list delete what its pointers refer to. The inner scope ends
        // the list's life before live is checked, and the null entry shows that empty slots are
        // allowed.
        List<Counted *> list(8, true);
        list.Add(new Counted(&live));
        list.Add(nullptr);
        list.Add(new Counted(&live));
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 0);
}

} // namespace
