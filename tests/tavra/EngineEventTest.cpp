/*
 * Fires native property and collection events into a Lua state and checks what a script handler
 * receives. The fixture opens a state, attaches an error-counting record and loads the bindings.
 * Listen publishes one event as a global and connects a handler that stores its arguments, and
 * setting the property or invoking the event then runs that handler. Eval reads the stored
 * arguments back as text, while First reaches the native object behind the first one.
 */
#include "foundation/LuaStateRecord.h"
#include "foundation/SwigBinding.h"
#include "foundation/SwigScriptObject.h"
#include "platform/script/Script.h"
#include "tavra/include/BoolProperty.h"
#include "tavra/include/ColorProperty.h"
#include "tavra/include/EnumProperty.h"
#include "tavra/include/FilepathProperty.h"
#include "tavra/include/FixedProperty.h"
#include "tavra/include/ICollectionNotify.h"
#include "tavra/include/IntProperty.h"
#include "tavra/include/RectFProperty.h"
#include "tavra/include/RectProperty.h"
#include "tavra/include/SizeProperty.h"
#include "tavra/include/StringProperty.h"
#include "tavra/include/Vector2Property.h"
#include "tavra/include/Vector3Property.h"
#include "tavra/swig/tavraluabindings.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavra;
using lodrin::fixed;
using lodrin::detail::ILuaEvent;

namespace {

// File-level because CountError is a plain function and has no fixture to reach. SetUp zeroes it,
// so each test counts from 0.
int g_errors = 0;

// Returns as many results as it was given arguments, so the error values pass through unchanged
// while the call is counted.
int CountError(lua_State *L)
{
    ++g_errors;
    return lua_gettop(L);
}

// A collection with nothing in it but its notifications.
class Notifier : public ICollectionNotify {
public:
    int GetCount() override { return 0; }
};

// A prepared script state; scripts connect to event faces published as globals.
class EngineEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_errors = 0;
        L = platform::script::NewState();
        // Filled only after NewState, because the record carries the state pointer. The state
        // receives the address of this fixture member, and TearDown closes the state before the
        // member is destroyed.
        record = {L, &CountError, nullptr, nullptr};
        lua_setawesomedata(L, &record);
        luaopen_tavra(L);
    }
    void TearDown() override { platform::script::Close(L); }

    // Publishes the event as `ev` and connects a handler that keeps its arguments in `got`.
    void Listen(ILuaEvent &face)
    {
        lodrin::SwigScriptObject{ILuaEvent::s_pvSwigType, &face, 0}.SetGlobal(L, u"ev");
        // Clearing `got` keeps a value from an earlier event from satisfying the next check.
        // select('#', ...) counts nil arguments too, which the length of the table would not do
        // reliably.
        Run("got = nil ; ev:connect(function(...) got = {n = select('#', ...), ...} end)");
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void Run(const char *code) { ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1); }
    std::string Eval(const char *expression)
    {
        // tostring is pushed before the chunk runs, so its result lands above the function as
        // lua_call expects. The expression must therefore give exactly one value. If the chunk
        // fails, the error message takes that place and is returned as the text.
        lua_getglobal(L, "tostring");
        const std::string code = std::string("return ") + expression;
        EXPECT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        lua_call(L, 1, 1);
        // Copied before the pop, since Lua may collect the string once it is off the stack.
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    // The native object behind got[1]: scripts cannot read Vector2 and Color fields.
    template <class T>
    const T *First()
    {
        lua_getglobal(L, "got");
        lua_rawgeti(L, -1, 1);
        lodrin::swig::Value *value = lodrin::swig::ToValue(L, -1);
        // Removes both `got` and its first element. The value stays usable because the `got` table
        // still refers to it. T is not checked here, so the callers compare swig_type first.
        lua_pop(L, 2);
        return value ? static_cast<const T *>(value->object) : nullptr;
    }

    lua_State *L = nullptr;
    lodrin::LuaStateRecord record;
};

TEST_F(EngineEventTest, ScalarPropertiesPushTheirValues)
{
    BoolProperty flag;
    Listen(flag.OnValueChanged);
    flag.Set(true);
    // The type is compared as well, because the string "true" would print the same as the boolean.
    EXPECT_EQ(Eval("type(got[1]) .. ' ' .. tostring(got[1])"), "boolean true");

    IntProperty whole;
    Listen(whole.OnValueChanged);
    // Lies outside the 16-bit range, so a narrowing conversion would show.
    whole.Set(-70000);
    EXPECT_EQ(Eval("got[1]"), "-70000");

    EnumProperty choice;
    Listen(choice.OnValueChanged);
    choice.Set(3);
    EXPECT_EQ(Eval("got[1]"), "3");

    FixedProperty number;
    Listen(number.OnValueChanged);
    // 0x18000 is 98304, and 98304 / 65536 = 1.5.
    number.Set(fixed::FromRaw(0x18000));
    EXPECT_EQ(Eval("got[1]"), "1.5") << "the number the 16.16 value stands for";

    StringProperty text;
    Listen(text.OnValueChanged);
    text.Set(Bstrlib::BString(u"h\u00e9"));
    // The single UTF-16 unit 00e9 arrives as the two UTF-8 bytes c3 a9.
    EXPECT_EQ(Eval("got[1]"), "h\xc3\xa9");
    text.Set(Bstrlib::BString());
    // An empty string must arrive as a string and not as nil; concatenating nil would raise a
    // script error.
    EXPECT_EQ(Eval("type(got[1]) .. '<' .. got[1] .. '>'"), "string<>");

    FilepathProperty path;
    Listen(path.OnValueChanged);
    path.Set(Bstrlib::BString(u"a\\b.png"));
    EXPECT_EQ(Eval("got[1]"), "a\\b.png");
    EXPECT_EQ(g_errors, 0);
}

TEST_F(EngineEventTest, RecordsWithoutAScriptClassPushNil)
{
    SizeProperty size;
    Listen(size.OnValueChanged);
    size.Set(Size(1, 2));
    // The count tells one nil argument from no argument at all, since got[1] reads as nil in both
    // cases.
    EXPECT_EQ(Eval("got.n"), "1");
    EXPECT_EQ(Eval("got[1]"), "nil");

    RectProperty rect;
    Listen(rect.OnValueChanged);
    rect.Set(Rect(1, 2, 3, 4));
    EXPECT_EQ(Eval("got.n"), "1");
    EXPECT_EQ(Eval("got[1]"), "nil");
}

TEST_F(EngineEventTest, VectorsRectanglesAndColoursPushTypedValuesNotOwned)
{
    Vector3Property position;
    Listen(position.OnValueChanged);
    // With 65536 to the unit these are 1, -0.5 and 3, the numbers the script getters return below.
    position.Set(Vector3(0x10000, -0x8000, 0x30000));
    EXPECT_EQ(Eval("swig_type(got[1])"), "tavra::Vector3 *");
    EXPECT_EQ(Eval("got[1]:GetX() .. ',' .. got[1]:GetY() .. ',' .. got[1]:GetZ()"), "1,-0.5,3");

    Vector2Property pivot;
    Listen(pivot.OnValueChanged);
    pivot.Set(Vector2(0x28000, 0));
    EXPECT_EQ(Eval("swig_type(got[1])"), "tavra::Vector2 *");
    ASSERT_NE(First<Vector2>(), nullptr);
    EXPECT_EQ(*First<Vector2>(), Vector2(0x28000, 0));

    RectFProperty uv;
    Listen(uv.OnValueChanged);
    // 0x4000 is a quarter of 0x10000 and 0x20000 is twice it, hence 0.25 and 2.
    uv.Set(RectF(0x4000, 0, 0, 0x20000));
    EXPECT_EQ(Eval("got[1].x .. ',' .. got[1].height"), "0.25,2");

    ColorProperty colour;
    Listen(colour.OnValueChanged);
    colour.Set(Color(200, 0, 0, 255));
    EXPECT_EQ(Eval("swig_type(got[1])"), "tavra::Color *");
    ASSERT_NE(First<Color>(), nullptr);
    EXPECT_EQ(*First<Color>(), Color(200, 0, 0, 255));

    // Not owned by the script: collecting the values leaves the properties alone.
    Run("got = nil ; collectgarbage('collect')");
    EXPECT_EQ(position.Get(), Vector3(0x10000, -0x8000, 0x30000));
    EXPECT_EQ(g_errors, 0);
}

TEST_F(EngineEventTest, CollectionEventsPushWholeNumbers)
{
    Notifier collection;
    Listen(collection.ItemsAdded);
    collection.ItemsAdded.invoke(2, 5);
    EXPECT_EQ(Eval("got.n .. ':' .. got[1] .. ',' .. got[2]"), "2:2,5");

    Listen(collection.ItemsRemoved);
    collection.ItemsRemoved.invoke(0, 1);
    EXPECT_EQ(Eval("got[1] .. ',' .. got[2]"), "0,1");

    Listen(collection.ItemsReplaced);
    // A negative index and one above 65535 must both pass through unchanged.
    collection.ItemsReplaced.invoke(-1, 70000);
    EXPECT_EQ(Eval("got[1] .. ',' .. got[2]"), "-1,70000");

    Listen(collection.ItemsMoved);
    collection.ItemsMoved.invoke(1, 2, 3);
    EXPECT_EQ(Eval("got.n .. ':' .. got[1] .. ',' .. got[2] .. ',' .. got[3]"), "3:1,2,3");

    Listen(collection.CollectionReset);
    collection.CollectionReset.invoke();
    // Listen left `got` nil, so a count of 0 also proves that the handler ran; indexing nil would
    // have failed.
    EXPECT_EQ(Eval("got.n"), "0");
}

TEST_F(EngineEventTest, AHandlerWithSelfGetsSelfFirst)
{
    FixedProperty number;
    // The descriptor is that of ILuaEvent, so the address is converted to that base first. Listen
    // gets the same conversion through its parameter type.
    lodrin::SwigScriptObject{ILuaEvent::s_pvSwigType, static_cast<ILuaEvent *>(&number.OnValueChanged), 0}.SetGlobal(
        L, u"ev");
    // The object given second to connect comes back as the first argument, ahead of the event's
    // own value.
    Run("obj = {} ; ev:connect(function(self, v) got = {self == obj, v} end, obj)");
    number.Set(fixed::FromInt(-2));
    EXPECT_EQ(Eval("tostring(got[1]) .. ',' .. got[2]"), "true,-2");
}

TEST_F(EngineEventTest, AScriptErrorInADelegateDoesNotStopTheOthers)
{
    IntProperty whole;
    int native = 0;
    lodrin::SwigScriptObject{ILuaEvent::s_pvSwigType, static_cast<ILuaEvent *>(&whole.OnValueChanged), 0}.SetGlobal(
        L, u"ev");
    Run("ev:connect(function() error('first') end)");
    // The unary plus turns the lambda into a plain function pointer. This delegate is connected
    // after the failing script handler, and &native is handed to it as `seen`.
    whole.OnValueChanged.Connect(&native, +[](int *seen, const int &v) { *seen = v; });
    whole.Set(9);
    EXPECT_EQ(g_errors, 1);
    EXPECT_EQ(native, 9);
    // The failed call must leave neither its handler nor an error message on the stack.
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace
