// The property classes driven from scripts: values, components, constructors and
// the Interpolate forms, with animations run by their owner's updates.
#include "foundation/LuaStateRecord.h"
#include "foundation/SwigBinding.h"
#include "foundation/SwigRuntime.h"
#include "platform/script/Script.h"
#include "tavra/include/FilepathProperty.h"
#include "tavra/include/FixedProperty.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/PropertyList.h"
#include "tavra/include/RectFProperty.h"
#include "tavra/include/SizeProperty.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/include/Vector2Property.h"
#include "tavra/include/Vector3Property.h"
#include "tavra/swig/tavraluabindings.h"

#include "tests/support/ScriptRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using lodrin::fixed;
using namespace tavra;

// Runs scripts against native properties and checks values, change events and animation records.
// An Owner holds the properties, and its PropertyList moves the animations on by one step for each
// Update. SetUp attaches a state record, opens the module, publishes the properties as globals
// that scripts do not own, and connects handlers that note what fires. Tests run a chunk, step the
// updates, then compare the native side with what scripts read. The error counter is a global
// because the handler that raises it is a plain function without access to the fixture.
int g_scriptErrors = 0;

int CountingHandler(lua_State *L)
{
    ++g_scriptErrors;
    // Returning the full stack height hands every value back as it came, so the error passes
    // through unchanged.
    return lua_gettop(L);
}

// An asset's side of its properties: the list that counts and updates them.
struct Owner {
    Owner()
    {
        // size and path are left out here and below: they are not animated and take part only in
        // the tests of plain values.
        for (PropertyBase *p : std::initializer_list<PropertyBase *>{&opacity, &position, &area, &offset}) {
            p->SetAnimatable(true);
        }
        list.Add(NameHash(u"Opacity"), &opacity);
        list.Add(NameHash(u"Position"), &position);
        list.Add(NameHash(u"Area"), &area);
        list.Add(NameHash(u"Offset"), &offset);
    }
    // Declared first and so destroyed last: the properties go while the list still exists. The
    // list is given the addresses of its neighbours, so an Owner must stay where it was built.
    PropertyList list;
    FixedProperty opacity;
    Vector3Property position;
    RectFProperty area;
    Vector2Property offset;
    SizeProperty size;
    FilepathProperty path;
};

class PropertyBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter outlives a test, so each one starts it again from zero.
        g_scriptErrors = 0;
        record = {L, &CountingHandler, nullptr, nullptr};
        // The state is given the address of the record, which is why the record is a fixture
        // member and not a local.
        lua_setawesomedata(L, &record);
        ASSERT_EQ(luaopen_tavra(L), 1);
        Publish("opacity", &owner.opacity);
        Publish("position", &owner.position);
        Publish("area", &owner.area);
        Publish("offset", &owner.offset);
        Publish("size", &owner.size);
        Publish("path", &owner.path);
        owner.opacity.OnValueChanged.Connect(this, &PropertyBindingTest::OpacityChanged);
        owner.position.OnValueChanged.Connect(this, &PropertyBindingTest::PositionChanged);
        owner.size.OnValueChanged.Connect(this, &PropertyBindingTest::SizeChanged);
        owner.path.OnValueChanged.Connect(this, &PropertyBindingTest::PathChanged);
        // done logs tostring(x), so a call without an argument leaves the text nil and can be told
        // from no call at all.
        ASSERT_EQ(Run("log = {} function done(x) log[#log + 1] = tostring(x) end"), "");
    }

    // Pushes a member property as the asset bindings do: not owned.
    template <class P>
    void Publish(const char *name, P *object)
    {
        // P selects the class descriptor, so the pointer passed in must have the property's own
        // type and not a base type.
        lodrin::swig::TypeInfo *type = lodrin::swig::Type<P>::descriptor;
        ASSERT_NE(type, nullptr) << name;
        lodrin::swig::PushObject(L, object, type, false);
        lua_setglobal(L, name);
    }

    // Raw 16.16 values, where 1 is 0x10000, let the tests compare steps exactly.
    void OpacityChanged(const fixed &value) { opacityEvents.push_back(value.Raw()); }
    void PositionChanged(const Vector3 &value)
    {
        ++positionEvents;
        lastPosition = value;
    }
    void SizeChanged(const Size &) { ++sizeEvents; }
    void PathChanged(const Bstrlib::BString &) { ++pathEvents; }

    // "" on success, else the error text.
    std::string Run(const std::string &code)
    {
        return testsupport::RunChunk(L, code);
    }

    double Number(const std::string &expression)
    {
        EXPECT_EQ(Run("result = " + expression), "");
        lua_getglobal(L, "result");
        // A value that is not a number reads as 0 here.
        const double number = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return number;
    }

    std::string Text(const std::string &expression)
    {
        EXPECT_EQ(Run("result = tostring(" + expression + ")"), "");
        lua_getglobal(L, "result");
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<none>";
        lua_pop(L, 1);
        return text;
    }

    // Entries joined by commas, and an empty text as long as done has not run.
    std::string Log() { return Text("table.concat(log, ',')"); }

    void Update()
    {
        // Cleared first, so that afterwards the flag tells whether this one update asked for
        // another.
        context.UpdateRequested = false;
        owner.list.Update(context, 0);
    }

    // Declared before owner and so closed after it: script callbacks still held by an animation
    // are released while the state is open. Closing does not touch the dead properties, because
    // their handles own nothing.
    std::unique_ptr<lua_State, void (*)(lua_State *)> state{platform::script::NewState(), &platform::script::Close};
    lua_State *L = state.get();
    lodrin::LuaStateRecord record;
    Owner owner;
    UpdateContext context;
    std::vector<int32_t> opacityEvents;
    int positionEvents = 0;
    Vector3 lastPosition;
    int sizeEvents = 0;
    int pathEvents = 0;
};

TEST_F(PropertyBindingTest, EasingConstantsAreTheCurveIds)
{
    // The tables further down write these ids as plain numbers, so the 4 there is the curve
    // checked here as EaseOutInQuad.
    EXPECT_EQ(Number("Interpolate_Linear"), 0);
    EXPECT_EQ(Number("Interpolate_EaseInQuad"), 1);
    EXPECT_EQ(Number("Interpolate_EaseOutInQuad"), 4);
    EXPECT_EQ(Number("Interpolate_EaseInCubic"), 5);
    EXPECT_EQ(Number("Interpolate_EaseInOutSine"), 19);
    EXPECT_EQ(Number("Interpolate_EaseInBounce"), 37);
    EXPECT_EQ(Number("Interpolate_EaseOutInBounce"), 40);
}

TEST_F(PropertyBindingTest, LinearInterpolationFromAScriptReachesItsEndAndCallsBack)
{
    owner.opacity.Set(fixed::FromInt(100));
    // Set fired an event of its own, which would spoil the count of steps.
    opacityEvents.clear();
    // The form without a start value: from the current 100 to 0, duration 10, delay 0.
    ASSERT_EQ(Run("opacity:Interpolate(0, 10, 0, Interpolate_Linear, done, 'finished')"), "");
    EXPECT_EQ(owner.list.GetAnimationCounter(), 1);
    // A duration of 10 takes eleven updates, because the first one shows the start: 100, 90, 80
    // and so on to 0. The sixth event, at index 5, is therefore 50.
    for (int i = 0; i < 11; ++i)
        Update();
    ASSERT_EQ(opacityEvents.size(), 11u);
    EXPECT_EQ(opacityEvents.front(), fixed::FromInt(100).Raw());
    EXPECT_EQ(opacityEvents[5], fixed::FromInt(50).Raw());
    EXPECT_EQ(Log(), "") << "the completion waits for the update after the last step";
    EXPECT_TRUE(context.UpdateRequested);

    // The twelfth update runs the callback, takes the animation out of the count and drops its
    // record.
    Update();
    EXPECT_EQ(Log(), "finished");
    EXPECT_EQ(Number("opacity.value"), 0);
    EXPECT_EQ(owner.list.GetAnimationCounter(), 0);
    EXPECT_EQ(owner.opacity.GetInterpolationState(), nullptr);

    Update();
    EXPECT_EQ(Log(), "finished") << "called once";
    EXPECT_EQ(g_scriptErrors, 0);
}

TEST_F(PropertyBindingTest, VectorInterpolationReachesExactEndAndPassesNilWithoutArgument)
{
    ASSERT_EQ(Run("position:Interpolate(Vector3(0, 0, 0), Vector3(3, 7, -1), 4, 2, Interpolate_EaseOutBounce, done)"), "");
    // Duration 4 and delay 2: six updates pass without the callback, and the seventh runs it.
    for (int i = 0; i < 6; ++i)
        Update();
    EXPECT_EQ(Log(), "");
    Update();
    EXPECT_EQ(Log(), "nil");
    // Compared exactly, so the bounce curve may leave no rounding error at its end.
    EXPECT_EQ(owner.position.Get(), Vector3(fixed::FromInt(3), fixed::FromInt(7), fixed::FromInt(-1)));
    EXPECT_EQ(owner.list.GetAnimationCounter(), 0);
}

TEST_F(PropertyBindingTest, ClearInterpolateStopsWhereItStandsWithoutCallback)
{
    ASSERT_EQ(Run("opacity:Interpolate(0, 100, 10, 0, Interpolate_Linear, done)"), "");
    // The first update shows the start, so four of them give 0, 10, 20 and 30.
    for (int i = 0; i < 4; ++i)
        Update();
    const fixed halfway = owner.opacity.Get();
    EXPECT_EQ(halfway, fixed::FromInt(30));
    opacityEvents.clear();
    // The second call finds no animation; the counter must then stay at 0 and not be lowered
    // twice.
    ASSERT_EQ(Run("opacity:ClearInterpolate() opacity:ClearInterpolate()"), "");
    EXPECT_EQ(owner.list.GetAnimationCounter(), 0);
    // More updates than the animation had left, so one that had survived would have moved the
    // value and logged its end.
    for (int i = 0; i < 15; ++i)
        Update();
    EXPECT_EQ(owner.opacity.Get(), halfway);
    EXPECT_TRUE(opacityEvents.empty());
    EXPECT_EQ(Log(), "");
}

TEST_F(PropertyBindingTest, InterpolateAgainRestartsFromTheNewStart)
{
    ASSERT_EQ(Run("opacity:Interpolate(0, 100, 10, 0, Interpolate_Linear, done, 'first')"), "");
    // The first animation stands at 40 here, with its callback still to come.
    for (int i = 0; i < 5; ++i)
        Update();
    ASSERT_EQ(Run("opacity:Interpolate(200, 300, 2, 0, Interpolate_Linear, done, 'second')"), "");
    EXPECT_EQ(owner.list.GetAnimationCounter(), 1) << "counted once";
    ASSERT_NE(owner.opacity.GetInterpolationState(), nullptr);
    // The restart begins a record at 0 and does not carry on from the five updates already made.
    EXPECT_EQ(owner.opacity.GetInterpolationState()->elapsed, 0);
    // Four updates finish a duration of 2: 200, 250, 300, then the callback. The log holds only
    // second, so the replaced animation's callback never ran.
    Update();
    EXPECT_EQ(owner.opacity.Get(), fixed::FromInt(200));
    Update();
    Update();
    Update();
    EXPECT_EQ(Log(), "second");
    EXPECT_EQ(owner.opacity.Get(), fixed::FromInt(300));
}

// Which form each argument list selects, read back from the animation record.
TEST_F(PropertyBindingTest, FixedPropertyInterpolateChoosesItsFormByArgumentTypes)
{
    struct Case {
        const char *call;
        double from, to;
        int duration, delay, easing;
        const char *callback;  // the Lua type of the completion value, "" when empty
        const char *argument;
    };
    // The value is 7 before each call, so a from of 7 marks a form without a start. Four numbers
    // (5, 10, 2, 3) mean to 5, duration 10, delay 2, easing 3. Five numbers (1, 2, 10, 0, 4) put
    // the start in front, but with done or nil as the fifth argument the first four keep their
    // short meaning and the fifth is the callback.
    const Case cases[] = {
        {"opacity:Interpolate(5, 10, 2, 3)", 7, 5, 10, 2, 3, "", ""},
        {"opacity:Interpolate(1, 2, 10, 0, 4)", 1, 2, 10, 0, 4, "", ""},
        {"opacity:Interpolate(2, 10, 0, 4, done)", 7, 2, 10, 0, 4, "function", ""},
        {"opacity:Interpolate(2, 10, 0, 4, nil)", 7, 2, 10, 0, 4, "", ""},
        {"opacity:Interpolate(1, 2, 10, 0, 4, done)", 1, 2, 10, 0, 4, "function", ""},
        {"opacity:Interpolate(2, 10, 0, 4, done, 'x')", 7, 2, 10, 0, 4, "function", "string"},
        {"opacity:Interpolate(2, 10, 0, 4, nil, 'x')", 7, 2, 10, 0, 4, "", "string"},
        // A native function in 7th place makes it the completion of the from form.
        {"opacity:Interpolate(2, 10, 0, 4, 6, print)", 2, 10, 0, 4, 6, "function", ""},
        {"opacity:Interpolate(1, 2, 10, 0, 4, done, 'x')", 1, 2, 10, 0, 4, "function", "string"},
        // Whole numbers: fractions of duration, delay and easing are dropped.
        {"opacity:Interpolate(2, 10.75, 1.5, 3.9)", 7, 2, 10, 1, 3, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        // Drops the record of the previous case, so the one read below was made by this call.
        owner.opacity.ClearInterpolate();
        owner.opacity.Set(fixed::FromInt(7));
        ASSERT_EQ(Run(c.call), "");
        const auto *s = owner.opacity.GetInterpolationState();
        ASSERT_NE(s, nullptr);
        // The table holds plain numbers; times 65536 gives the raw value, so 5 becomes 0x50000.
        EXPECT_EQ(s->from, fixed::FromRaw(static_cast<int32_t>(c.from * 65536)));
        EXPECT_EQ(s->to, fixed::FromRaw(static_cast<int32_t>(c.to * 65536)));
        EXPECT_EQ(s->duration, c.duration);
        EXPECT_EQ(s->delay, c.delay);
        EXPECT_EQ(s->easing, c.easing);
        // An empty reference gives an empty text. The std::string on the right makes this a
        // comparison of text and not of pointers.
        EXPECT_EQ(s->callback ? lua_typename(L, s->callback.GetType()) : "", std::string(c.callback));
        EXPECT_EQ(s->argument ? lua_typename(L, s->argument.GetType()) : "", std::string(c.argument));
    }
}

TEST_F(PropertyBindingTest, ObjectPropertiesChooseTheirFormByArgumentTypes)
{
    struct Case {
        const char *call;
        Vector3 from, to;
        int duration, easing;
        bool callback, argument;
    };
    const Vector3 now(fixed::FromInt(9), fixed::FromInt(9), fixed::FromInt(9));
    const Vector3 a(fixed::FromInt(1), fixed::FromInt(2), fixed::FromInt(3));
    const Vector3 b(fixed::FromInt(4), fixed::FromInt(5), fixed::FromInt(6));
    // The value is set to (9, 9, 9) before each call, so a from equal to now marks a form without
    // a start. With five or six arguments, the kind of the second one decides: a Vector3 there is
    // the end value and makes the first the start, while a number is the duration.
    const Case cases[] = {
        {"position:Interpolate(Vector3(4, 5, 6), 8, 0, 2)", now, b, 8, 2, false, false},
        {"position:Interpolate(Vector3(1, 2, 3), Vector3(4, 5, 6), 8, 0, 2)", a, b, 8, 2, false, false},
        {"position:Interpolate(Vector3(4, 5, 6), 8, 0, 2, done)", now, b, 8, 2, true, false},
        {"position:Interpolate(Vector3(1, 2, 3), Vector3(4, 5, 6), 8, 0, 2, done)", a, b, 8, 2, true, false},
        {"position:Interpolate(Vector3(1, 2, 3), Vector3(4, 5, 6), 8, 0, 2, nil)", a, b, 8, 2, false, false},
        {"position:Interpolate(Vector3(4, 5, 6), 8, 0, 2, done, 3)", now, b, 8, 2, true, true},
        {"position:Interpolate(Vector3(1, 2, 3), Vector3(4, 5, 6), 8, 0, 2, done, 'x')", a, b, 8, 2, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        owner.position.ClearInterpolate();
        owner.position.Set(now);
        ASSERT_EQ(Run(c.call), "");
        const auto *s = owner.position.GetInterpolationState();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->from, c.from);
        EXPECT_EQ(s->to, c.to);
        EXPECT_EQ(s->duration, c.duration);
        EXPECT_EQ(s->easing, c.easing);
        EXPECT_EQ(static_cast<bool>(s->callback), c.callback);
        EXPECT_EQ(static_cast<bool>(s->argument), c.argument);
    }

    // The same forms on two other classes, RectF with a start value and Vector2 without; one
    // component of the end value shows that it arrived.
    ASSERT_EQ(Run("area:Interpolate(RectF(0, 0, 1, 1), RectF(2, 2, 4, 4), 1, 0, 0)"), "");
    ASSERT_NE(owner.area.GetInterpolationState(), nullptr);
    EXPECT_EQ(owner.area.GetInterpolationState()->to.width, fixed::FromInt(4));
    ASSERT_EQ(Run("offset:Interpolate(Vector2(1, 2), 3, 0, 0)"), "");
    ASSERT_NE(owner.offset.GetInterpolationState(), nullptr);
    EXPECT_EQ(owner.offset.GetInterpolationState()->to.y, fixed::FromInt(2));
}

TEST_F(PropertyBindingTest, InterpolateErrorsNameTheOverloadOrTheArgument)
{
    struct Case {
        const char *call;
        const char *error;
    };
    // A count or mix of arguments that fits no form names the overload. Where only one form can
    // take the count, as with four or seven arguments after the receiver, a wrong object is named
    // by its place instead. The receiver counts as 1, so the 5 in position:Interpolate(5, 10, 0,
    // 0) is argument 2.
    const Case cases[] = {
        {"opacity:Interpolate(1, 2, 3)", "No matching function for overloaded 'FixedProperty_Interpolate'"},
        {"opacity:Interpolate()", "No matching function for overloaded 'FixedProperty_Interpolate'"},
        {"opacity:Interpolate(1, 2, 3, 4, 5, 6, 7, 8)", "No matching function for overloaded 'FixedProperty_Interpolate'"},
        {"position:Interpolate(1, 2, 3)", "No matching function for overloaded 'Vector3Property_Interpolate'"},
        {"area:Interpolate(1, 2, 3, 4, 5, 6, 7, 8)", "No matching function for overloaded 'RectFProperty_Interpolate'"},
        {"offset:Interpolate(1)", "No matching function for overloaded 'Vector2Property_Interpolate'"},
        {"FixedProperty.Interpolate(Vector3(), 1, 2, 3, 4)", "Invalid argument 1"},
        {"position:Interpolate(5, 10, 0, 0)", "Invalid argument 2"},
        {"position:Interpolate(Vector2(), 10, 0, 0)", "Invalid argument 2"},
        {"position:Interpolate(Vector3(), Vector2(), 1, 0, 0, nil, 1)", "Invalid argument 3"},
        {"area:Interpolate(5, RectF(), 1, 0, 0, nil, 1)", "Invalid argument 2"},
    };
    // The method is reached through an instance, so the plain table form is spelled out here.
    ASSERT_EQ(Run("FixedProperty = { Interpolate = opacity.Interpolate }"), "");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Run(c.call), c.error);
    }
    EXPECT_EQ(owner.list.GetAnimationCounter(), 0) << "a failed call starts nothing";
}

TEST_F(PropertyBindingTest, SetNotifiesEvenWhenUnchanged)
{
    ASSERT_EQ(Run("opacity:Set(2.5) opacity:Set(2.5) opacity.value = 2.5"), "");
    // 2.5 times 65536 is 0x28000, once for each of the two calls and once for the assignment.
    EXPECT_EQ(opacityEvents, (std::vector<int32_t>{0x28000, 0x28000, 0x28000}));
    EXPECT_EQ(Number("opacity:Get()"), 2.5);

    // SetY(2) changes nothing and still fires, which makes three events with the Set before it and
    // the write to z after it.
    ASSERT_EQ(Run("position:Set(Vector3(1, 2, 3)) position:SetY(2) position.z = -4"), "");
    EXPECT_EQ(positionEvents, 3);
    EXPECT_EQ(lastPosition, Vector3(fixed::FromInt(1), fixed::FromInt(2), fixed::FromInt(-4))) << "fired with the whole value";
    // The weights keep the components apart, so a getter that returned the wrong one would change
    // the sum.
    EXPECT_EQ(Number("position:GetX() + position.y * 10 + position:GetZ() * 100"), 1 + 20 - 400);
}

TEST_F(PropertyBindingTest, ValueReadsAreOwnedCopies)
{
    owner.position.Set(Vector3(fixed::FromInt(1), fixed::FromInt(2), fixed::FromInt(3)));
    ASSERT_EQ(Run("copy = position.value copy.x = 50"), "");
    EXPECT_EQ(owner.position.Get().x, fixed::FromInt(1)) << "the copy is the script's own";
    lua_getglobal(L, "copy");
    const lodrin::swig::Value *value = lodrin::swig::ToValue(L, -1);
    // The pointer stays valid after the pop because the global copy still refers to the value.
    lua_pop(L, 1);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->owned);
    EXPECT_EQ(Text("swig_type(area:Get())"), "tavra::RectF *");
    EXPECT_EQ(Text("swig_type(offset.value)"), "tavra::Vector2 *");
}

TEST_F(PropertyBindingTest, RectFComponentsAndSet)
{
    // Lower-case set takes four numbers, whereas Set takes one RectF. 4.5 is 0x48000 in raw form.
    ASSERT_EQ(Run("area:set(1, 2, 3, 4.5)"), "");
    EXPECT_EQ(owner.area.Get(), RectF(fixed::FromInt(1), fixed::FromInt(2), fixed::FromInt(3), fixed::FromRaw(0x48000)));
    EXPECT_EQ(Number("area:GetXFixed() + area:GetYFixed() * 10 + area:GetWidthFixed() * 100 + area:GetHeightFixed() * 1000"),
              1 + 20 + 300 + 4500);
    // Mixes setters with assignments, so both ways of writing are checked; 0.25 is 0x4000 in raw
    // form.
    ASSERT_EQ(Run("area:SetX(-1) area.y = 7 area:SetWidth(8) area.height = 0.25"), "");
    EXPECT_EQ(owner.area.Get(), RectF(fixed::FromInt(-1), fixed::FromInt(7), fixed::FromInt(8), fixed::FromRaw(0x4000)));
    EXPECT_EQ(Number("area.width"), 8);
    ASSERT_EQ(Run("area:Set(RectF(5, 6, 7, 8))"), "");
    EXPECT_EQ(owner.area.Get().height, fixed::FromInt(8));
    ASSERT_EQ(Run("offset:SetX(3) offset.y = 4"), "");
    EXPECT_EQ(Number("offset:GetX() * 10 + offset.y"), 34);
}

TEST_F(PropertyBindingTest, SetOfAnotherValueClassIsRefused)
{
    // A refused value is argument 2 behind the property itself, for the method and for the
    // assignment alike.
    EXPECT_EQ(Run("position:Set(Vector2(1, 2))"), "Invalid argument 2");
    EXPECT_EQ(Run("position.value = RectF()"), "Invalid argument 2");
    EXPECT_EQ(Run("area:Set(5)"), "Invalid argument 2");
    // The dot call hands area to the Set of opacity, so it is the receiver that is refused.
    EXPECT_EQ(Run("opacity.Set(area, 5)"), "Invalid argument 1");
    EXPECT_EQ(Run("offset.GetX(position)"), "Invalid argument 1");
}

TEST_F(PropertyBindingTest, SizeGoesThroughSinglePrecision)
{
    ASSERT_EQ(Run("size:SetWidthFloat(1.5) size.height = 2047.99998474121"), "");
    // One event for each component written, whether by method or by assignment.
    EXPECT_EQ(sizeEvents, 2);
    EXPECT_EQ(owner.size.Get().width, fixed::FromRaw(0x18000));
    // 0x7ffffff has 27 significant bits; a float keeps 24 and rounds it to 2048.
    EXPECT_EQ(owner.size.Get().height, fixed::FromInt(2048));
    // Set natively, the raw value keeps its 27 bits; the rounding comes only when a script reads
    // it. Near 2048 a float moves in steps of 8 raw units, so a value one unit below goes up to
    // 2048, while -0.5 is exact.
    owner.size.Set(Size(fixed::FromRaw(0x7ffffff), fixed::FromRaw(-0x8000)));
    EXPECT_EQ(Number("size:GetWidthFloat()"), 2048);
    EXPECT_EQ(Number("size.height"), -0.5);
    EXPECT_EQ(Number("size:GetHeightFloat()"), -0.5);
}

TEST_F(PropertyBindingTest, FilepathPropertyHoldsText)
{
    // The backslash is escaped once for C++ and once for Lua, so the property receives
    // Images\bg.png. The second write has the same text and still fires.
    ASSERT_EQ(Run("path:Set('Images\\\\bg.png') path.value = 'Images\\\\bg.png'"), "");
    EXPECT_EQ(pathEvents, 2);
    EXPECT_EQ(Text("path:Get()"), "Images\\bg.png");
    EXPECT_EQ(Text("path.value"), "Images\\bg.png");
    // nil is taken as empty text and raises no error.
    ASSERT_EQ(Run("path:Set(nil)"), "");
    EXPECT_EQ(Text("path.value"), "");
    EXPECT_EQ(Text("FilepathProperty().value"), "");
}

TEST_F(PropertyBindingTest, ConstructorsMakeOwnedPropertiesOrRefuse)
{
    owner.opacity.Set(fixed::FromInt(3));
    // Leaves an animation running on opacity, so that the copy f1 made next can be checked for not
    // taking it along.
    ASSERT_EQ(Run("opacity:Interpolate(0, 5, 0, 0)"), "");
    ASSERT_EQ(Run("f0 = FixedProperty() f1 = FixedProperty(opacity) v0 = Vector3Property() "
                  "v1 = Vector3Property(Vector3(1, 2, 3)) v2 = Vector3Property(position) r1 = RectFProperty(RectF(1, 2, 3, 4)) "
                  "w1 = Vector2Property(Vector2(5, 6)) s0 = Size() p0 = FilepathProperty()"),
              "");
    EXPECT_EQ(Number("f0.value"), 0);
    EXPECT_EQ(Number("f1:Get()"), 3);
    EXPECT_EQ(Number("v0.x + v0.y + v0.z"), 0);
    EXPECT_EQ(Number("v1.x * 100 + v1.y * 10 + v1.z"), 123);
    EXPECT_EQ(Number("r1.height"), 4);
    EXPECT_EQ(Number("w1:GetY()"), 6);
    EXPECT_EQ(Number("s0.width"), 0);

    lua_getglobal(L, "f1");
    const lodrin::swig::Value *copy = lodrin::swig::ToValue(L, -1);
    lua_pop(L, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->owned);
    // The cast is valid because f1 was built by the FixedProperty constructor.
    auto *copied = static_cast<FixedProperty *>(copy->object);
    EXPECT_EQ(copied->GetInterpolationState(), nullptr) << "the copy does not share the running animation";
    EXPECT_NE(owner.opacity.GetInterpolationState(), nullptr);

    // A free property has no owner to run it: the call is accepted and nothing moves.
    ASSERT_EQ(Run("f0:Interpolate(10, 1, 0, 0, done) f0:ClearInterpolate()"), "");
    EXPECT_EQ(Number("f0.value"), 0);

    // A constructor has no receiver, so a wrong single value is argument 1. Two arguments fit no
    // constructor form, and the error names the overload.
    const char *errors[][2] = {
        {"FixedProperty(5)", "Invalid argument 1"},
        {"FixedProperty(nil)", "Invalid argument 1"},
        {"FixedProperty(position)", "Invalid argument 1"},
        {"Vector3Property(Vector2())", "Invalid argument 1"},
        {"FixedProperty(1, 2)", "No matching function for overloaded 'new_FixedProperty'"},
        {"RectFProperty(1, 2)", "No matching function for overloaded 'new_RectFProperty'"},
        {"Vector2Property(1, 2)", "No matching function for overloaded 'new_Vector2Property'"},
        {"Vector3Property(1, 2)", "No matching function for overloaded 'new_Vector3Property'"},
    };
    for (const auto &e : errors)
        EXPECT_EQ(Run(std::string("x = ") + e[0]), e[1]) << e[0];
    // Lua fills the missing values with nil, so all nine globals are cleared. The collection then
    // destroys the properties that scripts own, which must raise no error.
    ASSERT_EQ(Run("f0, f1, v0, v1, v2, r1, w1, s0, p0 = nil collectgarbage('collect')"), "");
}

} // namespace
