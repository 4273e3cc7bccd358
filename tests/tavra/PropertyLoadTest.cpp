/*
 * Writes small movie documents into memory, reads them back with BinaryDeserializer and loads
 * their "Asset" node into a PropertyList, then compares the properties and their change events
 * with what the entries said. ValueEntry and LoadAsset produce the input, Owner supplies
 * registered properties, and Recorder keeps what the events carried. Properties have to be
 * registered, and made animatable where needed, before Load, and recorders connected before the
 * change they are to see. The last tests use no document and exercise assignment, copying and enum
 * names on the properties directly.
 */
#include "tavra/include/BoolProperty.h"
#include "tavra/include/ColorProperty.h"
#include "tavra/include/EnumProperty.h"
#include "tavra/include/FilepathProperty.h"
#include "tavra/include/FixedProperty.h"
#include "tavra/include/IntProperty.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/PropertyList.h"
#include "tavra/include/RectFProperty.h"
#include "tavra/include/RectProperty.h"
#include "tavra/include/SizeProperty.h"
#include "tavra/include/StringProperty.h"
#include "tavra/include/Vector2Property.h"
#include "tavra/include/Vector3Property.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tests/support/MovieDocumentWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavra;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentValue;
using testsupport::MovieDocumentWriter;
using lodrin::fixed;

namespace {

// Builds one "Property" node with the two values a plain entry needs, Name and Value. The result
// is moved out of the chained expression before the temporary node at its head is destroyed.
MovieDocumentNode ValueEntry(const std::u16string &name, MovieDocumentValue value)
{
    return std::move(MovieDocumentNode(u"Property").Value(u"Name", name).Value(u"Value", std::move(value)));
}

// Loads the document (named \Movies\m.tavra) and answers its "Asset" node.
IDeserializerNode::Ptr LoadAsset(const MovieDocumentNode &asset)
{
    // The byte buffer and the deserializer are both gone when the caller uses the node, so the
    // tests rely on the node staying usable without them.
    const auto bytes = MovieDocumentWriter::Write(asset);
    BinaryDeserializer document;
    IDeserializerNode::Ptr node;
    // EXPECT is used because ASSERT cannot return from a function that has a result. Callers
    // therefore check the node themselves with ASSERT_TRUE before they dereference it.
    EXPECT_TRUE(document.LoadFromMemory(bytes.data(), bytes.size(), u"\\Movies\\m.tavra"));
    EXPECT_TRUE(document.GetChild(NameHash(u"Asset"), node));
    return node;
}

// Records what a property's change event carried.
template <class P>
struct Recorder {
    using T = typename std::remove_cvref_t<decltype(std::declval<P &>().Get())>;
    // Connects by address, so a recorder has to stay where it was constructed for as long as
    // events may fire. T is what Get returns without const and reference, which lets one template
    // serve every property type.
    explicit Recorder(P &property) { property.OnValueChanged.Connect(this, &Recorder::Record); }
    void Record(const T &value) { values.push_back(value); }
    std::vector<T> values;
};

// An owner with one property of every type, registered as owners do.
struct Owner {
    // The names here are the ones the documents must use, since entries are matched to properties
    // by the hash of their name. Viewport and Script File are the two registered as not
    // animatable.
    Owner()
    {
        Register(u"Visible", visible);
        Register(u"Instance Name", name);
        Register(u"In Frame", inFrame);
        Register(u"Opacity", opacity);
        Register(u"Blend", blend);
        Register(u"Color", color);
        Register(u"Dimensions", size);
        Register(u"Pivot", pivot);
        Register(u"Position", position);
        Register(u"UV", uv);
        Register(u"Viewport", viewport, false);
        Register(u"Script File", file, false);
    }
    // The flag is set before the property joins the list, and so well before Load, which consults
    // it to decide whether an entry's Animated value counts.
    void Register(const char16_t *name, PropertyBase &property, bool animatable = true)
    {
        property.SetAnimatable(animatable);
        list.Add(NameHash(name), &property);
    }

    // Declared first and so destroyed last: the list outlives the properties whose addresses it
    // was given.
    PropertyList list;
    BoolProperty visible{true};
    StringProperty name;
    IntProperty inFrame;
    FixedProperty opacity{fixed::One()};
    EnumProperty blend;
    ColorProperty color;
    SizeProperty size;
    Vector2Property pivot;
    Vector3Property position;
    RectFProperty uv;
    RectProperty viewport;
    FilepathProperty file;
};

TEST(PropertyLoadTest, EveryTypeLoadsItsValueAndFiresOnce)
{
    // Every value differs from what the property starts with, for example false against an initial
    // true for Visible. Fixed-point values are written as raw integers, so 0x8000 for Opacity
    // comes back as fixed::FromRaw(0x8000).
    MovieDocumentNode asset(u"Asset");
    asset.Child(ValueEntry(u"Visible", false))
        .Child(ValueEntry(u"Instance Name", std::u16string(u"title")))
        .Child(ValueEntry(u"In Frame", 12))
        .Child(ValueEntry(u"Opacity", 0x8000))
        .Child(ValueEntry(u"Blend", 3))
        .Child(ValueEntry(u"Color", Color(10, 20, 30, 40)))
        .Child(ValueEntry(u"Dimensions", Size(0x10000, 0x20000)))
        .Child(ValueEntry(u"Pivot", Vector2(0x18000, -0x8000)))
        .Child(ValueEntry(u"Position", Vector3(1, 2, -3)))
        .Child(ValueEntry(u"UV", RectF(0, 0, 0x10000, 0x8000)))
        .Child(ValueEntry(u"Viewport", Rect(1, 2, 480, 536)))
        .Child(ValueEntry(u"Script File", std::u16string(u"Scripts\\page.lua")));

    Owner owner;
    Recorder visible(owner.visible);
    Recorder name(owner.name);
    Recorder inFrame(owner.inFrame);
    Recorder opacity(owner.opacity);
    Recorder blend(owner.blend);
    Recorder color(owner.color);
    Recorder size(owner.size);
    Recorder pivot(owner.pivot);
    Recorder position(owner.position);
    Recorder uv(owner.uv);
    Recorder viewport(owner.viewport);
    Recorder file(owner.file);

    auto node = LoadAsset(asset);
    ASSERT_TRUE(node);
    EXPECT_TRUE(owner.list.Load(*node));

    // Comparing whole vectors checks two things at once: the value carried and that exactly one
    // event fired. A second event, even with the same value, would make the vector too long.
    EXPECT_EQ(visible.values, std::vector<bool>{false});
    EXPECT_EQ(name.values, std::vector<Bstrlib::BString>{Bstrlib::BString(u"title")});
    EXPECT_EQ(inFrame.values, std::vector<int>{12});
    EXPECT_EQ(opacity.values, std::vector<fixed>{fixed::FromRaw(0x8000)});
    EXPECT_EQ(blend.values, std::vector<int>{3});
    EXPECT_EQ(color.values, std::vector<Color>{Color(10, 20, 30, 40)});
    EXPECT_EQ(size.values, std::vector<Size>{Size(0x10000, 0x20000)});
    EXPECT_EQ(pivot.values, std::vector<Vector2>{Vector2(0x18000, -0x8000)});
    EXPECT_EQ(position.values, std::vector<Vector3>{Vector3(1, 2, -3)});
    EXPECT_EQ(uv.values, std::vector<RectF>{RectF(0, 0, 0x10000, 0x8000)});
    EXPECT_EQ(viewport.values, std::vector<Rect>{Rect(1, 2, 480, 536)});
    // The one event carries the path as written; the value is resolved afterwards.
    EXPECT_EQ(file.values, std::vector<Bstrlib::BString>{Bstrlib::BString(u"Scripts\\page.lua")});
    // A relative path is placed in the directory of the document it came from: \Movies\m.tavra and
    // Scripts\page.lua give \Movies\Scripts\page.lua. The text from the document stays available
    // through GetPathAsWritten.
    EXPECT_EQ(owner.file.Get(), Bstrlib::BString(u"\\Movies\\Scripts\\page.lua"));
    EXPECT_EQ(owner.file.GetPathAsWritten(), Bstrlib::BString(u"Scripts\\page.lua"));

    EXPECT_EQ(owner.opacity.Get(), fixed::FromRaw(0x8000));
    EXPECT_EQ(owner.position.Get(), Vector3(1, 2, -3));
    EXPECT_EQ(owner.list.GetAnimationCounter(), 0) << "plain values are not counted";
}

TEST(PropertyLoadTest, MissingNamesValuesAndUnknownNamesChangeNothing)
{
    MovieDocumentNode asset(u"Asset");
    // Each entry is unusable for a different reason, and none of them makes Load return false or
    // keeps it from going on. The integer 5 for Position, for instance, is no vector, so the
    // property neither changes nor fires.
    asset.Child(MovieDocumentNode(u"Property").Value(u"Value", 7))                        // no Name
        .Child(MovieDocumentNode(u"Property").Value(u"Name", std::u16string(u"In Frame"))) // no Value
        .Child(ValueEntry(u"Nothing Registered", 9))
        .Child(ValueEntry(u"Position", 5))                                                 // wrong kind of value
        .Child(MovieDocumentNode(u"Property").Value(u"Name", std::u16string(u"Script File")));

    Owner owner;
    // Assigned before the recorder connects, so this change is not recorded, and any event seen
    // later must come from Load.
    owner.inFrame = 4;
    Recorder inFrame(owner.inFrame);
    Recorder position(owner.position);
    Recorder file(owner.file);
    auto node = LoadAsset(asset);
    ASSERT_TRUE(node);
    EXPECT_TRUE(owner.list.Load(*node));
    EXPECT_EQ(owner.inFrame.Get(), 4);
    EXPECT_TRUE(inFrame.values.empty());
    EXPECT_TRUE(position.values.empty());
    EXPECT_TRUE(file.values.empty());
    EXPECT_TRUE(owner.file.Get().length() == 0);
}

TEST(PropertyLoadTest, LaterRegistrationAndLaterEntriesWin)
{
    MovieDocumentNode asset(u"Asset");
    asset.Child(ValueEntry(u"In Frame", 1)).Child(ValueEntry(u"In Frame", 2));

    PropertyList list;
    IntProperty first, second;
    // A null property is refused and takes no place, and the second registration replaces the
    // first under the same name, which is why the count ends at 1.
    EXPECT_FALSE(list.Add(NameHash(u"In Frame"), nullptr));
    EXPECT_TRUE(list.Add(NameHash(u"In Frame"), &first));
    EXPECT_TRUE(list.Add(NameHash(u"In Frame"), &second));
    EXPECT_EQ(list.GetCount(), 1);
    Recorder seen(second);

    auto node = LoadAsset(asset);
    ASSERT_TRUE(node);
    list.Load(*node);
    // The replaced property is never reached and keeps 0. Both entries are applied to the second
    // one in document order, so it fires with 1, then with 2, and ends at 2.
    EXPECT_EQ(first.Get(), 0);
    EXPECT_EQ(second.Get(), 2);
    EXPECT_EQ(seen.values, (std::vector<int>{1, 2}));
}

TEST(PropertyLoadTest, AnimatedIsReadOnlyForAnimatableProperties)
{
    // Animated entries that also carry a Value: the Value is used only when the
    // property is not animatable.
    auto animated = [](const std::u16string &name) {
        // The keyframe holds 0x30000 and the plain Value 0x20000, so the result shows which of the
        // two was used.
        MovieDocumentNode keyframes(u"Keyframes");
        keyframes.Child(std::move(MovieDocumentNode(u"Keyframe").Value(u"Frame", 0).Value(u"Value", 0x30000)));
        return std::move(MovieDocumentNode(u"Property")
                             .Value(u"Name", name)
                             .Value(u"Animated", true)
                             .Value(u"Value", 0x20000)
                             .Child(std::move(keyframes)));
    };
    MovieDocumentNode asset(u"Asset");
    asset.Child(animated(u"Opacity")).Child(animated(u"Frozen"));

    PropertyList list;
    FixedProperty opacity, frozen;
    // Only opacity is made animatable; frozen keeps the default, which is not.
    opacity.SetAnimatable(true);
    list.Add(NameHash(u"Opacity"), &opacity);
    list.Add(NameHash(u"Frozen"), &frozen);

    auto node = LoadAsset(asset);
    ASSERT_TRUE(node);
    list.Load(*node);
    EXPECT_TRUE(opacity.IsAnimated());
    // Loading only fills the track. Although the keyframe sits at frame 0, the value stays zero
    // until the list is updated, and 0x20000 is ignored for this property.
    EXPECT_EQ(opacity.Get(), fixed()) << "keyframes take effect at the first update";
    EXPECT_EQ(opacity.GetKeyframeTrack().GetCount(), 1);
    EXPECT_FALSE(frozen.IsAnimated());
    EXPECT_EQ(frozen.Get(), fixed::FromRaw(0x20000));
    // Only opacity counts as animating; frozen took its plain value and adds nothing.
    EXPECT_EQ(list.GetAnimationCounter(), 1);
}

TEST(PropertyLoadTest, AnimatedWithoutKeyframesFiresNothingAndIsNotCounted)
{
    MovieDocumentNode asset(u"Asset");
    asset.Child(std::move(MovieDocumentNode(u"Property").Value(u"Name", std::u16string(u"Opacity")).Value(u"Animated", true)));
    PropertyList list;
    // Starts at one instead of the zero default, so an entry that reset the value would show.
    FixedProperty opacity(fixed::One());
    opacity.SetAnimatable(true);
    list.Add(NameHash(u"Opacity"), &opacity);
    Recorder seen(opacity);

    auto node = LoadAsset(asset);
    ASSERT_TRUE(node);
    list.Load(*node);
    EXPECT_TRUE(seen.values.empty());
    EXPECT_EQ(opacity.Get(), fixed::One());
    EXPECT_EQ(list.GetAnimationCounter(), 0);
}

TEST(PropertyLoadTest, ANodeWithoutPropertiesLoadsNothing)
{
    PropertyList list;
    IntProperty value(5);
    list.Add(NameHash(u"In Frame"), &value);
    auto node = LoadAsset(MovieDocumentNode(u"Asset"));
    ASSERT_TRUE(node);
    // Having nothing to load is still a success, and the value set beforehand stays 5.
    EXPECT_TRUE(list.Load(*node));
    EXPECT_EQ(value.Get(), 5);
}

TEST(PropertyLoadTest, SetAlwaysFiresAssignmentOnlyOnChange)
{
    StringProperty text(Bstrlib::BString(u"a"));
    FixedProperty number;
    Vector3Property vector;
    FilepathProperty path;
    Recorder texts(text);
    Recorder numbers(number);
    Recorder vectors(vector);
    Recorder paths(path);

    // Set fires although the text is already "a". The assignment of "a" after it is silent, while
    // "A" fires because the comparison respects case: two events in all.
    text.Set(Bstrlib::BString(u"a"));
    text = Bstrlib::BString(u"a");
    text = Bstrlib::BString(u"A");
    number.Set(fixed());
    number = fixed();
    // Assigning from another property compares and takes its value, just as assigning a plain
    // value does. Zero to one is a change, so it fires.
    number = FixedProperty(fixed::One());
    // The first assignment fires, the equal one after it does not, and Set fires again, which
    // leaves two identical entries. The path below goes through the same three steps.
    vector = Vector3(1, 2, 3);
    vector = Vector3(1, 2, 3);
    vector.Set(Vector3(1, 2, 3));
    path = Bstrlib::BString(u"x");
    path = Bstrlib::BString(u"x");
    path.Set(Bstrlib::BString(u"x"));

    EXPECT_EQ(texts.values, (std::vector<Bstrlib::BString>{Bstrlib::BString(u"a"), Bstrlib::BString(u"A")}));
    EXPECT_EQ(numbers.values, (std::vector<fixed>{fixed(), fixed::One()}));
    EXPECT_EQ(vectors.values, (std::vector<Vector3>{Vector3(1, 2, 3), Vector3(1, 2, 3)}));
    EXPECT_EQ(paths.values.size(), 2u);
}

TEST(PropertyLoadTest, ACopyKeepsTheValueButNotTheAnimation)
{
    FixedProperty original(fixed::FromInt(3));
    original.SetAnimatable(true);
    // Gives the original all that a copy must leave behind: a keyframe, a running interpolation
    // and, further down, a handler. Neither the 9 in the track nor the run alters the 3 that the
    // copy takes over.
    original.GetKeyframeTrack().AddKeyframe(0, fixed::FromInt(9));
    original.Interpolate(fixed(), fixed::One(), 4, 0, 0);
    int fired = 0;
    // The unary plus turns the lambda into a plain function pointer, and Connect passes the
    // counter's address back as its first argument.
    original.OnValueChanged.Connect(&fired, +[](int *count, const fixed &) { ++*count; });

    FixedProperty copy(original);
    EXPECT_EQ(copy.Get(), fixed::FromInt(3));
    EXPECT_TRUE(copy.IsAnimatable());
    EXPECT_EQ(copy.GetKeyframeTrack().GetCount(), 0);
    EXPECT_EQ(copy.GetInterpolationState(), nullptr);
    // Set fires even without a change of value, so a handler carried over from the original would
    // certainly have raised the counter.
    copy.Set(fixed());
    EXPECT_EQ(fired, 0) << "the copy has no handlers of the original";
}

TEST(PropertyLoadTest, EnumNamesResolveThroughTheirHashes)
{
    EnumProperty blend;
    blend.AddNamedValue(u"Normal", 0);
    blend.AddNamedValue(u"Additive", 1);
    // Adding a name again replaces its value, so "Additive" answers 2 and no longer 1.
    blend.AddNamedValue(u"Additive", 2);
    // Starts at a number no name stands for, so the 2 below can only come from the lookup.
    int value = -1;
    EXPECT_TRUE(blend.GetNamedValue(u"Additive", value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(blend.GetNamedValue(NameHash(u"Normal"), value));
    EXPECT_EQ(value, 0);
    // A failed lookup leaves the out value alone: it still holds the 0 that "Normal" gave.
    EXPECT_FALSE(blend.GetNamedValue(u"Missing", value));
    EXPECT_EQ(value, 0);
}

} // namespace
