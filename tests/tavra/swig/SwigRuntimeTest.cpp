// The binding runtime driven from scripts through a small bound class family.
#include "foundation/ILuaEvent.h"
#include "foundation/SwigBinding.h"
#include "foundation/SwigScriptObject.h"
#include "foundation/SwigValueCache.h"
#include "platform/script/Script.h"
#include "tests/support/HeapBlockCounter.h"
#include "tavra/swig/tavraluabindings.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace swigtest {

struct Undeclared {
    int secret = 0;
};

struct Point {
    lodrin::fixed x;
    lodrin::fixed y;
};

class Shape {
public:
    Shape() { ++s_live; }
    explicit Shape(int32_t id) : m_id(id) { ++s_live; }
    Shape(const Shape &other) : m_id(other.m_id), m_name(other.m_name) { ++s_live; }
    virtual ~Shape() { --s_live; }

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    virtual int32_t GetArea() const { return 0; }
    std::u16string GetName() const { return m_name; }
    void SetName(const std::u16string &name) { m_name = name; }
    Bstrlib::BString GetLabel() const { return m_label; }
    void SetLabel(Bstrlib::BString label) { m_label = label; }
    bool Touches(const Shape *other) const { return other && other->m_id == m_id; }
    bool Holds(const Undeclared *thing) const { return thing != nullptr; }
    Point Center() const { return {lodrin::fixed::FromRaw(0x18000), lodrin::fixed::FromRaw(-0x8000)}; }
    float Ratio() const { return 0.75f; }
    int32_t Fail(int32_t code) { throw std::runtime_error("Shape::Fail could not finish: " + std::to_string(code)); }

    static inline int s_live = 0;
    static inline void *s_pvSwigType = nullptr;

private:
    int32_t m_id = 0;
    std::u16string m_name;
    Bstrlib::BString m_label;
};

// Shape is not the first base, so converting a Square to a Shape moves the pointer.
struct Padding {
    virtual ~Padding() = default;
    int64_t padding[3] = {1, 2, 3};
};

class Square : public Padding, public Shape {
public:
    Square() : Shape(4) {}
    int32_t GetArea() const override { return m_side * m_side; }
    int32_t m_side = 3;
};

class TinySquare : public Square {};

class Bag {
public:
    Bag() { ++s_live; }
    ~Bag() { --s_live; }
    Shape *GetItem(int32_t i) { return i >= 0 && i < 3 ? &m_items[i] : nullptr; }
    int32_t *GetNumber(int32_t i) { return i >= 0 && i < 3 ? &m_numbers[i] : nullptr; }
    void SetNumber(int32_t i, int32_t value)
    {
        if (i < 0 || i >= 3)
            throw std::out_of_range("in vector::__setitem__()");
        m_numbers[i] = value;
    }
    void Keep(Shape *shape) { m_kept.reset(shape); }
    int32_t Sum() const { return m_numbers[0] + m_numbers[1] + m_numbers[2]; }
    int32_t Sum(int32_t first) const { return m_numbers[first % 3]; }
    static inline int s_live = 0;

private:
    Shape m_items[3] = {Shape(10), Shape(11), Shape(12)};
    int32_t m_numbers[3] = {7, 8, 9};
    std::unique_ptr<Shape> m_kept;
};

lodrin::swig::Module &TestModule()
{
    static lodrin::swig::Module module("swigtest");
    return module;
}

using namespace lodrin::swig;

// A wrapper with a rule of its own: the long conversion error.
int ShapeAdopt(lua_State *L)
{
    Shape *self = SelfArg<Shape>(L);
    void *other = nullptr;
    if (!ConvertPointer(L, 2, &other, Type<Shape>::descriptor) || !other)
        RaiseArgumentType(L, "Shape_Adopt", Type<Shape>::descriptor->pretty, 2);
    self->SetId(static_cast<Shape *>(other)->GetId());
    return 0;
}

// Calls back into the script; a script error raised there must pass through.
int ShapeCallBack(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const std::string held(100, 'x');
        lua_pushvalue(L, 2);
        lua_call(L, 0, 0);
        return static_cast<int>(held.size() - 100);
    });
}

int ShapeThrowInt(lua_State *L)
{
    return Guard(L, [L]() -> int {
        (void)L;
        throw 42;
    });
}

const ClassBinding<Shape> s_shape(TestModule(), {
    .name = "Shape",
    .pretty = "swigtest::Shape *",
    .constructor = Overloads<"new_Shape", New<Shape>, New<Shape, int32_t>>,
    .destructor = DeleteObject<Shape>,
    .methods = {
        {"GetId", Method<&Shape::GetId>},
        {"SetId", Method<&Shape::SetId>},
        {"GetArea", Method<&Shape::GetArea>},
        {"GetName", Method<&Shape::GetName>},
        {"SetName", Method<&Shape::SetName>},
        {"Touches", Method<&Shape::Touches>},
        {"Holds", Method<&Shape::Holds>},
        {"Center", Method<&Shape::Center>},
        {"Ratio", Method<&Shape::Ratio>},
        {"Fail", Method<&Shape::Fail>},
        {"Adopt", &ShapeAdopt},
        {"CallBack", &ShapeCallBack},
        {"ThrowInt", &ShapeThrowInt},
    },
    .attributes = {
        {"id", Method<&Shape::GetId>, Method<&Shape::SetId>},
        {"name", Method<&Shape::GetName>, Method<&Shape::SetName>},
        {"area", Method<&Shape::GetArea>, nullptr},
        {"label", Method<&Shape::GetLabel>, Method<&Shape::SetLabel>},
    },
    .scriptType = &Shape::s_pvSwigType,
});

const ClassBinding<Square> s_square(TestModule(), {
    .name = "Square",
    .pretty = "swigtest::Square *",
    .constructor = Constructor<Square>,
    .destructor = DeleteObject<Square>,
    .attributes = {
        {"side", FieldGet<&Square::m_side>, FieldSet<&Square::m_side>},
        {"id", FieldGet<&Square::m_side>, nullptr},  // replaces the base's attribute
    },
    .bases = {Base<Square, Shape>("swigtest::Shape *")},
});

const ClassBinding<TinySquare> s_tiny(TestModule(), {
    .name = "TinySquare",
    .pretty = "swigtest::TinySquare *",
    .constructor = Constructor<TinySquare>,
    .destructor = DeleteObject<TinySquare>,
    .bases = {Base<TinySquare, Square>("swigtest::Square*")},
});

const ClassBinding<Point> s_point(TestModule(), {
    .name = "Point",
    .pretty = "swigtest::Point *",
    .constructor = Constructor<Point>,
    .destructor = DeleteObject<Point>,
    .attributes = {
        {"x", FieldGet<&Point::x>, FieldSet<&Point::x>},
        {"y", FieldGet<&Point::y>, FieldSet<&Point::y>},
    },
});

const ClassBinding<Bag> s_bag(TestModule(), {
    .name = "Bag",
    .pretty = "swigtest::Bag *",
    .constructor = Constructor<Bag>,
    .destructor = DeleteObject<Bag>,
    .methods = {
        {"GetItem", Dependent<&Bag::GetItem>},
        {"GetNumber", Dependent<&Bag::GetNumber>},
        {"__getitem", Dependent<&Bag::GetItem>},
        {"__setitem", Element<&Bag::SetNumber>},
        {"Keep", Adopting<&Bag::Keep>},
        {"Sum", Overloads<"Bag_Sum", Over<static_cast<int32_t (Bag::*)() const>(&Bag::Sum)>,
                          Over<static_cast<int32_t (Bag::*)(int32_t) const>(&Bag::Sum)>>},
    },
});

// A family registered derived first, so the base's record only exists once the
// module opens. The derived class overrides one base method and gives an attribute
// the name of another.
class Device {
public:
    virtual ~Device() = default;
    int32_t Describe() const { return 1; }
    int32_t Power() const { return 10; }
    int32_t Serial() const { return 77; }
    int32_t m_level = 2;
};

class Lamp : public Device {
public:
    int32_t Describe() const { return 2; }
    int32_t Glow() const { return m_level * 100; }
};

const ClassBinding<Lamp> s_lamp(TestModule(), {
    .name = "Lamp",
    .pretty = "swigtest::Lamp *",
    .constructor = Constructor<Lamp>,
    .destructor = DeleteObject<Lamp>,
    .methods = {
        {"Describe", Method<&Lamp::Describe>},
        {"Glow", Method<&Lamp::Glow>},
    },
    .attributes = {
        {"Serial", Method<&Lamp::Glow>, nullptr},
    },
    .bases = {Base<Lamp, Device>("swigtest::Device *")},
});

const ClassBinding<Device> s_device(TestModule(), {
    .name = "Device",
    .pretty = "swigtest::Device *",
    .constructor = Constructor<Device>,
    .destructor = DeleteObject<Device>,
    .methods = {
        {"Describe", Method<&Device::Describe>},
        {"Power", Method<&Device::Power>},
        {"Serial", Method<&Device::Serial>},
    },
    .attributes = {
        {"level", FieldGet<&Device::m_level>, FieldSet<&Device::m_level>},
    },
});

// A class with methods only.
class Switch {
public:
    void Flip() { m_on = !m_on; }
    bool IsOn() const { return m_on; }

private:
    bool m_on = false;
};

const ClassBinding<Switch> s_switch(TestModule(), {
    .name = "Switch",
    .pretty = "swigtest::Switch *",
    .constructor = Constructor<Switch>,
    .destructor = DeleteObject<Switch>,
    .methods = {
        {"Flip", Method<&Switch::Flip>},
        {"IsOn", Method<&Switch::IsOn>},
    },
});

const TypeDeclaration<int32_t> s_int(TestModule(), "int *");
// Bound by the engine's module: this declaration resolves to the engine's descriptor.
const TypeDeclaration<lodrin::detail::ILuaEvent> s_event(TestModule(), "lodrin::detail::ILuaEvent *");

int32_t Twice(int32_t value) { return value * 2; }
const FunctionBinding s_twice(TestModule(), "Shape_Twice", Function<&Twice>);
// A value naming the shape itself, not owned: no copy made.
Shape *Same(Shape *shape)
{
    return shape;
}
const FunctionBinding s_same(TestModule(), "Shape_Same", Function<&Same>);
const ConstantBinding s_constants(TestModule(), {{"ShapeKind_Round", 1}, {"ShapeKind_Big", 70000}});

} // namespace swigtest

namespace {

using namespace swigtest;

struct StateCloser {
    void operator()(lua_State *L) const { platform::script::Close(L); }
};

class SwigRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Shape::s_live = 0;
        Bag::s_live = 0;
        EXPECT_EQ(luaopen_tavra(L), 1);
        EXPECT_EQ(TestModule().Open(L), 1);
        EXPECT_EQ(lua_gettop(L), 0);
    }

    // Runs a chunk; returns "" on success, else the error value as text ("<nil>" for nil).
    std::string Run(const std::string &code)
    {
        if (luaL_loadbuffer(L, code.data(), code.size(), "test") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            std::string error = lua_isnil(L, -1) ? "<nil>" : lua_isstring(L, -1) ? lua_tostring(L, -1) : "<non-string>";
            lua_settop(L, 0);
            return error;
        }
        return "";
    }

    std::string Eval(const std::string &expression)
    {
        EXPECT_EQ(Run("result = tostring(" + expression + ")"), "");
        lua_getglobal(L, "result");
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        return text;
    }

    void Collect() { lua_gc(L, LUA_GCCOLLECT, 0); }

    std::unique_ptr<lua_State, StateCloser> state{platform::script::NewState()};
    lua_State *L = state.get();
};

TEST_F(SwigRuntimeTest, MethodsAttributesAndConversions)
{
    ASSERT_EQ(Run("s = Shape(7) s.name = 'r\\195\\169sum\\195\\169' s:SetId(s:GetId() + 2.75)"), "");
    EXPECT_EQ(Eval("s.id"), "9");
    EXPECT_EQ(Eval("s:GetName()"), "r\xc3\xa9sum\xc3\xa9");
    EXPECT_EQ(Eval("s.Ratio(s)"), "0.75");
    EXPECT_EQ(Eval("Shape_Twice(21)"), "42");
    EXPECT_EQ(Eval("ShapeKind_Big"), "70000");
    // Missing numbers read as 0 and missing strings as "".
    EXPECT_EQ(Run("s:SetId() s:SetName()"), "");
    EXPECT_EQ(Eval("s.id .. '/' .. s.name .. '/'"), "0//");
    EXPECT_EQ(Eval("s.label .. '/'"), "/");  // a null string reads as ""
    EXPECT_EQ(Run("s.label = '\xe2\x82\xac 5'"), "");
    EXPECT_EQ(Eval("s.label"), "\xe2\x82\xac 5");
    EXPECT_EQ(Run("s.label = nil"), "");
    EXPECT_EQ(Eval("#s.label"), "0");
    // A by-value result is an owned copy with its own class.
    EXPECT_EQ(Eval("s:Center().x .. ',' .. s:Center().y"), "1.5,-0.5");
    EXPECT_EQ(Eval("swig_type(s:Center())"), "swigtest::Point *");
}

TEST_F(SwigRuntimeTest, MembersThatDoNotExist)
{
    ASSERT_EQ(Run("s = Shape()"), "");
    EXPECT_EQ(Eval("s.nothing"), "nil");
    EXPECT_EQ(Run("s.nothing = 1"), "<nil>");
    EXPECT_EQ(Run("s.GetId = 1"), "<nil>");  // methods cannot be replaced
    EXPECT_EQ(Run("s.area = 5"), "Attempt to set immutable variable: area");
    lua_pushcfunction(L, &ImmutableVariable);
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, -1), "This variable is immutable");
}

TEST_F(SwigRuntimeTest, InheritanceThroughBaseRecordsAndCasts)
{
    ASSERT_EQ(Run("q = Square() t = TinySquare() s = Shape(4)"), "");
    EXPECT_EQ(Eval("q:GetArea()"), "9");     // base method, virtual call on the right object
    EXPECT_EQ(Eval("q.area"), "9");          // base attribute
    EXPECT_EQ(Eval("q.id"), "3");            // the derived attribute wins
    EXPECT_EQ(Run("q.id = 1"), "Attempt to set immutable variable: id");
    EXPECT_EQ(Run("q.side = 5"), "");
    EXPECT_EQ(Eval("q.area"), "25");
    EXPECT_EQ(Eval("t:GetArea()"), "9");     // two levels down
    // A method looked up through a base value accepts a derived value (pointer adjusted).
    EXPECT_EQ(Eval("s.GetId(q)"), "4");
    EXPECT_EQ(Eval("s.GetId(t)"), "4");
    EXPECT_EQ(Eval("s:Touches(q)"), "true");
    EXPECT_EQ(Eval("s:Touches(nil)"), "false");
    // A base value is not accepted where a derived one is expected.
    EXPECT_EQ(Run("q.GetArea(Point())"), "Invalid argument 1");
}

TEST_F(SwigRuntimeTest, ErrorTexts)
{
    ASSERT_EQ(Run("s = Shape() b = Bag()"), "");
    EXPECT_EQ(Run("Shape(1, 2)"), "No matching function for overloaded 'new_Shape'");
    EXPECT_EQ(Run("s.GetId(b)"), "Invalid argument 1");
    EXPECT_EQ(Run("s.GetId(nil)"), "Invalid argument 1");
    EXPECT_EQ(Run("s.GetId({})"), "Invalid argument 1");
    EXPECT_EQ(Run("s:Touches(b)"), "Invalid argument 2");
    // A type no module declared takes nil only, never some other object.
    EXPECT_EQ(Run("s:Holds(b)"), "Invalid argument 2");
    EXPECT_EQ(Eval("s:Holds(nil)"), "false");
    EXPECT_EQ(Run("s:Adopt(b)"), "Error in Shape_Adopt, expected a swigtest::Shape * at argument number 2\n");
    EXPECT_EQ(Run("b.GetItem(5, 0)"), "SWIG_Lua_NewDepPointerObj: invalid object at index 1");
}

TEST_F(SwigRuntimeTest, NativeExceptionsArriveAsScriptErrorsWithTheirText)
{
    ASSERT_EQ(Run("s = Shape()"), "");
    EXPECT_EQ(Run("s:Fail(3)"), "Shape::Fail could not finish: 3");
    EXPECT_EQ(Run("s:ThrowInt()"), "unknown native exception");
    // A script error raised beneath a wrapper keeps its own value.
    EXPECT_EQ(Run("s:CallBack(function() error('from the script', 0) end)"), "from the script");
    EXPECT_EQ(Run("local ok, e = pcall(s.Fail, s, 1) assert(not ok) error(e, 0)"), "Shape::Fail could not finish: 1");
    EXPECT_EQ(Shape::s_live, 1);
}

TEST_F(SwigRuntimeTest, OwnedValuesAreDestroyedWhenCollected)
{
    ASSERT_EQ(Run("local a = Shape() local b = Square() disowned = Shape() swig_disown(disowned)"), "");
    EXPECT_EQ(Shape::s_live, 3);
    lua_getglobal(L, "disowned");
    std::unique_ptr<Shape> disowned(static_cast<Shape *>(ToValue(L, -1)->object));
    lua_pop(L, 1);
    ASSERT_EQ(Run("disowned = nil"), "");
    Collect();
    EXPECT_EQ(Shape::s_live, 1);  // the disowned one is native code's now

    Shape native(5);
    SwigPushNewObject_tavra(L, &native, Type<Shape>::descriptor, 0);
    lua_setglobal(L, "n");
    EXPECT_EQ(Eval("n.id"), "5");
    ASSERT_EQ(Run("n = nil"), "");
    Collect();
    EXPECT_EQ(native.GetId(), 5);
    EXPECT_EQ(Shape::s_live, 2);

    // A null object pushes nil.
    EXPECT_EQ(SwigPushNewObject_tavra(L, nullptr, Type<Shape>::descriptor, 1), nullptr);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);

    // A release callback replaces the class destructor.
    static int released = 0;
    released = 0;
    auto *owned = new Shape(8);
    PushReleased(L, owned, Type<Shape>::descriptor, [](void *p) { ++released; delete static_cast<Shape *>(p); }, owned);
    lua_pop(L, 1);
    Collect();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(Shape::s_live, 2);

    // So does one of a plain type, which has no class record to collect it by.
    static int releasedNumbers = 0;
    releasedNumbers = 0;
    auto *number = new int32_t(4);
    PushReleased(L, number, Type<int32_t>::descriptor,
                 [](void *p) { ++releasedNumbers; delete static_cast<int32_t *>(p); }, number);
    lua_setglobal(L, "number");
    EXPECT_EQ(Eval("swig_type(number)"), "int *");
    Collect();
    EXPECT_EQ(releasedNumbers, 0);  // still held by the script
    ASSERT_EQ(Run("number = nil"), "");
    Collect();
    EXPECT_EQ(releasedNumbers, 1);
}

TEST_F(SwigRuntimeTest, ScriptObjectsCarryTheirOwnOwnedFlag)
{
    auto *shape = new Shape(6);
    const lodrin::SwigScriptObject owned{Type<Shape>::descriptor, shape, 1};
    owned.SetGlobal(L, u"g\u00e9");
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(Eval("_G['g\\195\\169'].id"), "6");
    ASSERT_EQ(Run("_G['g\\195\\169'] = nil"), "");
    Collect();
    EXPECT_EQ(Shape::s_live, 0);

    const lodrin::SwigScriptObject none{nullptr, shape, 1};
    none.Push(L);
    EXPECT_TRUE(lua_isnil(L, -1));
}

TEST_F(SwigRuntimeTest, DependentValuesKeepTheirOwnerAlive)
{
    ASSERT_EQ(Run("local b = Bag() item = b:GetItem(1) number = b:GetNumber(2) first = b[0]"), "");
    EXPECT_EQ(Eval("item.id .. ',' .. first.id"), "11,10");
    EXPECT_EQ(Eval("swig_type(number)"), "int *");
    Collect();
    EXPECT_EQ(Bag::s_live, 1);
    ASSERT_EQ(Run("item = nil first = nil"), "");
    Collect();
    Collect();
    EXPECT_EQ(Bag::s_live, 1);  // the classless number item still holds it
    ASSERT_EQ(Run("number = nil"), "");
    // The item's finaliser drops the reference; the owner goes in the next cycle.
    Collect();
    Collect();
    EXPECT_EQ(Bag::s_live, 0);
    EXPECT_EQ(Eval("Bag():GetItem(3)"), "nil");
}

TEST_F(SwigRuntimeTest, ItemHandlersAndOverloadsByCount)
{
    ASSERT_EQ(Run("b = Bag() b[1] = 20"), "");
    EXPECT_EQ(Eval("b:Sum()"), "36");
    EXPECT_EQ(Eval("b:Sum(4)"), "20");
    EXPECT_EQ(Run("b:Sum(1, 2)"), "No matching function for overloaded 'Bag_Sum'");
    EXPECT_EQ(Run("b[3] = 1"), "SWIG_IndexError:in vector::__setitem__()");
    EXPECT_EQ(Eval("b[2].id"), "12");
    EXPECT_EQ(Eval("b[3]"), "nil");
}

TEST_F(SwigRuntimeTest, AdoptingOperationsTakeTheObjectFromTheScript)
{
    ASSERT_EQ(Run("local b = Bag() kept = Shape(3) b:Keep(kept) swig_disown(b) bag = b"), "");
    Collect();
    EXPECT_EQ(Shape::s_live, 1 + 3);  // the kept shape and the bag's three items
    ASSERT_EQ(Run("kept = nil"), "");
    Collect();
    EXPECT_EQ(Shape::s_live, 4);      // not destroyed twice: the bag owns it
    lua_getglobal(L, "bag");
    Bag *bag = static_cast<Bag *>(ToValue(L, -1)->object);
    lua_pop(L, 1);
    delete bag;
    EXPECT_EQ(Shape::s_live, 0);
}

TEST_F(SwigRuntimeTest, SwigTypeEqualsAndDisown)
{
    ASSERT_EQ(Run("s = Shape()"), "");
    EXPECT_EQ(Eval("swig_type(s)"), "swigtest::Shape *");
    EXPECT_EQ(Eval("swig_type(5)"), "number");
    EXPECT_EQ(Eval("swig_type(nil)"), "nil");
    EXPECT_EQ(Eval("swig_type({})"), "table");
    lua_newuserdata(L, 4);  // not one of ours
    lua_setglobal(L, "foreign");
    EXPECT_EQ(Eval("swig_type(foreign)"), "userdata (unknown type)");
    EXPECT_EQ(Run("s.GetId(foreign)"), "Invalid argument 1");

    Square square;
    Shape *asShape = &square;
    SwigPushNewObject_tavra(L, asShape, Type<Shape>::descriptor, 0);
    lua_setglobal(L, "a");
    SwigPushNewObject_tavra(L, asShape, Type<Shape>::descriptor, 0);
    lua_setglobal(L, "b");
    SwigPushNewObject_tavra(L, asShape, Type<Point>::descriptor, 0);
    lua_setglobal(L, "c");
    EXPECT_EQ(Eval("a == b"), "true");
    EXPECT_EQ(Eval("a == s"), "false");
    EXPECT_EQ(Eval("swig_equals(a, c)"), "true");   // the object counts, not the class
    EXPECT_EQ(Eval("swig_equals(a, s)"), "false");
    EXPECT_EQ(Eval("select('#', swig_equals(a, 1))"), "0");
    EXPECT_EQ(Run("swig_disown(5) swig_disown(nil)"), "");
}

TEST_F(SwigRuntimeTest, OpeningRegistersTheModulesAndFillsTypeSlots)
{
    EXPECT_NE(Shape::s_pvSwigType, nullptr);
    EXPECT_EQ(Shape::s_pvSwigType, Type<Shape>::descriptor);
    // The engine's descriptor serves both modules.
    EXPECT_EQ(Type<lodrin::detail::ILuaEvent>::descriptor, lodrin::detail::ILuaEvent::s_pvSwigType);
    ASSERT_NE(Type<lodrin::detail::ILuaEvent>::descriptor, nullptr);
    EXPECT_STREQ(Type<lodrin::detail::ILuaEvent>::descriptor->mangled, "_p_lodrin__detail__ILuaEvent");

    lua_getfield(L, LUA_REGISTRYINDEX, "swig_runtime_data_type_pointer3");
    EXPECT_EQ(lua_type(L, -1), LUA_TLIGHTUSERDATA);
    lua_pop(L, 1);

    // Metatables are made on the first push, member tables on the first member use.
    ASSERT_EQ(Run("s = Shape()"), "");
    lua_getfield(L, LUA_REGISTRYINDEX, "SWIG");
    lua_getfield(L, -1, "Shape");
    ASSERT_TRUE(lua_istable(L, -1));
    lua_getfield(L, -1, ".type");
    EXPECT_STREQ(lua_tostring(L, -1), "Shape");
    lua_getfield(L, -2, ".fn");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    ASSERT_EQ(Run("local id = s.id"), "");
    lua_getfield(L, LUA_REGISTRYINDEX, "SWIG");
    lua_getfield(L, -1, "Shape");
    lua_getfield(L, -1, ".fn");
    EXPECT_TRUE(lua_istable(L, -1));
    lua_settop(L, 0);

    // A second opening into the same state changes nothing visible.
    EXPECT_EQ(luaopen_tavra(L), 1);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(Eval("s.id"), "0");
}

TEST_F(SwigRuntimeTest, MembersMergeWithABaseRegisteredAfterTheClass)
{
    ASSERT_EQ(Run("l = Lamp() d = Device()"), "");
    EXPECT_EQ(Eval("l:Describe() .. ',' .. d:Describe()"), "2,1");  // the override wins on the derived class only
    EXPECT_EQ(Eval("l:Power()"), "10");                              // inherited, not overridden
    EXPECT_EQ(Eval("l.level"), "2");                                 // inherited attribute
    EXPECT_EQ(Run("l.level = 3"), "");
    EXPECT_EQ(Eval("l:Glow()"), "300");
    EXPECT_EQ(Eval("l.Serial"), "300");  // an attribute of the class hides a base method of that name
    EXPECT_EQ(Eval("d:Serial()"), "77");
    EXPECT_EQ(Eval("type(l.Power) .. ',' .. tostring(l.nothing)"), "function,nil");
    // The base's method, taken from a base value, accepts the derived value.
    EXPECT_EQ(Eval("d.Describe(l)"), "1");
    EXPECT_EQ(Run("l.Glow(d)"), "Invalid argument 1");
    EXPECT_EQ(Run("l.Serial = 1"), "Attempt to set immutable variable: Serial");
    EXPECT_EQ(Run("l.Power = 1"), "<nil>");
}

TEST_F(SwigRuntimeTest, MembersWorkWhicheverAccessBuildsTheTables)
{
    // A write first builds the member tables; reads, methods and item handlers follow.
    ASSERT_EQ(Run("l = Lamp() l.level = 4 b = Bag() b[0] = 5"), "");
    EXPECT_EQ(Eval("l:Glow() .. ',' .. l.level"), "400,4");
    EXPECT_EQ(Eval("b:Sum() .. ',' .. b[1].id"), "22,11");
    // A second value of the class meets the finished tables.
    EXPECT_EQ(Eval("Lamp():Glow() .. ',' .. tostring(Lamp().missing)"), "200,nil");
    // The handler refuses a userdata that is not a value of ours.
    lua_newuserdata(L, 4);
    lua_setglobal(L, "foreign");
    EXPECT_EQ(Eval("(getmetatable(l).__index(foreign, 'level'))"), "nil");
}

TEST_F(SwigRuntimeTest, AClassWithMethodsOnly)
{
    ASSERT_EQ(Run("w = Switch() w:Flip()"), "");
    EXPECT_EQ(Eval("w:IsOn()"), "true");
    EXPECT_EQ(Eval("tostring(w.missing) .. ',' .. tostring(w[1])"), "nil,nil");
    EXPECT_EQ(Run("w.Flip = 1"), "<nil>");
    EXPECT_EQ(Run("w.IsOn(Shape())"), "Invalid argument 1");
    EXPECT_EQ(Eval("swig_type(w) .. ',' .. tostring(w == w)"), "swigtest::Switch *,true");
}

// Each write runs twice on fresh values: first while the class's member tables do not
// exist yet (the general handler builds them), then through the handlers installed
// with them. Both must give the same effect and the same error.
TEST_F(SwigRuntimeTest, AttributeWritesAgreeBeforeAndAfterTheTablesExist)
{
    struct WriteCase {
        const char *make;
        const char *write;
        const char *error;
        const char *check;
        const char *expected;
    };
    const WriteCase cases[] = {
        {"Shape(1)", "v.id = 5.5", "", "v.id", "5"},
        {"Shape(1)", "v.name = 'n'", "", "v:GetName()", "n"},
        {"Shape(1)", "v.area = 5", "Attempt to set immutable variable: area", "v.area", "0"},
        {"Shape(1)", "v.GetId = 1", "<nil>", "type(v.GetId)", "function"},
        {"Shape(1)", "v.unknown = 1", "<nil>", "v.unknown", "nil"},
        {"Shape(1)", "v[1] = 1", "<nil>", "v[1]", "nil"},
        {"Square()", "v.side = 4", "", "v.area", "16"},
        {"Square()", "v.id = 4", "Attempt to set immutable variable: id", "v.id", "3"},  // derived read-only wins
        {"Square()", "v.name = 'q'", "", "v.name", "q"},                                // base attribute
        {"TinySquare()", "v.side = 2", "", "v:GetArea()", "4"},                         // two levels down
        {"Lamp()", "v.level = 7", "", "v:Glow()", "700"},  // base registered after the class
        {"Lamp()", "v.Serial = 1", "Attempt to set immutable variable: Serial", "v.Serial", "200"},
        {"Lamp()", "v.Power = 1", "<nil>", "v:Power()", "10"},
        {"Bag()", "v[0] = 8", "", "v:Sum()", "25"},
        {"Bag()", "v[3] = 1", "SWIG_IndexError:in vector::__setitem__()", "v:Sum()", "24"},
        {"Bag()", "v.name = 1", "", "v:Sum()", "18"},  // an item handler takes any key, a name reads as 0
        {"Switch()", "v.on = true", "<nil>", "v:IsOn()", "false"},
        {"Point()", "v.x = -0.25", "", "v.x", "-0.25"},
        {"Shape(1)", "v[2.5] = 1", "<nil>", "v.id", "1"},
    };
    for (const WriteCase &c : cases) {
        std::unique_ptr<lua_State, StateCloser> fresh{platform::script::NewState()};
        ASSERT_EQ(luaopen_tavra(fresh.get()), 1);
        ASSERT_EQ(TestModule().Open(fresh.get()), 1);
        lua_State *const shared = L;
        L = fresh.get();
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(Run(std::string("v = ") + c.make), "");
            EXPECT_EQ(Run(c.write), c.error) << c.write << " round " << round;
            EXPECT_EQ(Eval(c.check), c.expected) << c.write << " round " << round;
        }
        L = shared;
    }
}

// A script can reach the member handlers through getmetatable and hand them a value
// of another class: that value is served by its own class's members.
TEST_F(SwigRuntimeTest, HandlersCalledDirectlyServeTheValueTheyAreGiven)
{
    ASSERT_EQ(Run("s = Shape(4) q = Square() s:GetId() q:GetArea() s.id = 4 q.side = 3"), "");
    EXPECT_EQ(Eval("(getmetatable(s).__index(q, 'side'))"), "3");
    EXPECT_EQ(Eval("(getmetatable(q).__index(s, 'id'))"), "4");
    EXPECT_EQ(Run("getmetatable(s).__newindex(q, 'side', 6)"), "");
    EXPECT_EQ(Eval("q.side"), "6");
    // Read-only on Square, writable on Shape.
    EXPECT_EQ(Run("getmetatable(q).__newindex(s, 'id', 9)"), "");
    EXPECT_EQ(Eval("s.id"), "9");
    EXPECT_EQ(Run("getmetatable(s).__newindex(q, 'id', 1)"), "Attempt to set immutable variable: id");
    // Nothing that is not a value of ours is written or read.
    lua_newuserdata(L, 4);
    lua_setglobal(L, "foreign");
    EXPECT_EQ(Run("getmetatable(s).__newindex(foreign, 'id', 1)"), "<nil>");
    EXPECT_EQ(Run("getmetatable(s).__newindex({}, 'id', 1)"), "<nil>");
    EXPECT_EQ(Eval("(getmetatable(s).__index(foreign, 'id'))"), "nil");
}

// A kept value serves every push of its object in its state; it names nothing once
// the object is gone, and lets go of its place when its state closes first.
TEST_F(SwigRuntimeTest, KeptValuesLiveAsLongAsTheirObjectOrState)
{
    Shape shape(5);
    auto cache = std::make_unique<ValueCache>();
    const auto push = [&](lua_State *S, const char *name) {
        cache->Push(S, &shape, Type<Shape>::descriptor);
        lua_setglobal(S, name);
    };
    push(L, "a");
    push(L, "b");
    EXPECT_EQ(Eval("rawequal(a, b)"), "true");
    EXPECT_EQ(Eval("a.id"), "5");
    // Scripts letting go of it does not: the next push is the same value.
    ASSERT_EQ(Run("a = nil b = nil"), "");
    Collect();
    push(L, "c");
    ASSERT_EQ(Run("c.id = 6"), "");
    EXPECT_EQ(shape.GetId(), 6);

    // Another state has its own value; the first state's stays usable.
    {
        std::unique_ptr<lua_State, StateCloser> other{platform::script::NewState()};
        ASSERT_EQ(TestModule().Open(other.get()), 1);
        lua_pop(other.get(), 1);
        push(other.get(), "d");
        EXPECT_TRUE(cache->Holds());
        EXPECT_EQ(Eval("c.id"), "6");
    }
    EXPECT_FALSE(cache->Holds()) << "the closed state's value is let go";
    push(L, "e");
    EXPECT_EQ(Eval("rawequal(c, e)"), "false");
    EXPECT_EQ(Eval("c == e"), "true");

    // The object dies: the kept value is refused, the older one is as before.
    cache.reset();
    EXPECT_EQ(Run("local x = e.id"), "Invalid argument 1");
    EXPECT_EQ(Run("e:SetId(1)"), "Invalid argument 1");
    EXPECT_EQ(Eval("c.id"), "6");
    EXPECT_EQ(Eval("swig_type(e)"), "swigtest::Shape *");
    ASSERT_EQ(Run("e = nil"), "");
    Collect();
    EXPECT_EQ(Shape::s_live, 1);
}

// Places given back by dead objects serve new ones: each object keeps to its own
// value, and a dead object's value stays refused.
TEST_F(SwigRuntimeTest, KeptValuePlacesServeOneObjectEach)
{
    std::vector<Shape> shapes;
    for (int32_t i = 0; i < 6; ++i)
        shapes.emplace_back(i);
    std::vector<std::unique_ptr<ValueCache>> caches(shapes.size());
    const auto keep = [&](size_t i, const std::string &name) {
        caches[i]->Push(L, &shapes[i], Type<Shape>::descriptor);
        lua_setglobal(L, name.c_str());
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        caches[i] = std::make_unique<ValueCache>();
        keep(i, "old" + std::to_string(i));
    }
    for (size_t i = 0; i < shapes.size(); i += 2)
        caches[i].reset(); // the object dies
    for (size_t i = 0; i < shapes.size(); i += 2)
        caches[i] = std::make_unique<ValueCache>(); // another object in its place
    for (size_t i = 0; i < shapes.size(); ++i)
        keep(i, "new" + std::to_string(i));
    Collect();
    for (size_t i = 0; i < shapes.size(); ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(Eval("new" + n + ".id"), n);
        const bool died = i % 2 == 0;
        EXPECT_EQ(Eval("rawequal(old" + n + ", new" + n + ")"), died ? "false" : "true") << i;
        EXPECT_EQ(Run("local x = old" + n + ".id"), died ? "Invalid argument 1" : "") << i;
    }
}

// A by-value result's copy takes its block from those of copies already
// collected: once warm, reading copies takes no more blocks than reading
// references (the values themselves), and the copies read as before.
TEST_F(SwigRuntimeTest, ByValueResultsReuseTheBlocksOfCollectedCopies)
{
    ASSERT_EQ(
        Run("s = Shape(2) "
            "function copies() local x = 0 for i = 1, 6 do x = x + s:Center().x end collectgarbage() return x end "
            "function references() local x = 0 "
            "for i = 1, 6 do x = x + Shape_Same(s).id end collectgarbage() return x end"),
        "");
    const auto blocksOf = [this](const char *function, double expected) {
        const long before = heapcount::Blocks();
        for (int i = 0; i < 4; ++i) {
            lua_getglobal(L, function);
            EXPECT_EQ(lua_pcall(L, 0, 1, 0), 0);
            EXPECT_EQ(lua_tonumber(L, -1), expected) << function;
            lua_pop(L, 1);
        }
        return heapcount::Blocks() - before;
    };
    blocksOf("copies", 9);
    blocksOf("references", 12);
    if (!heapcount::Counting())
        GTEST_SKIP() << "the sanitizer's heap is not counted";
    EXPECT_EQ(blocksOf("copies", 9), blocksOf("references", 12));
}

TEST(SwigModuleMangle, FollowsThePrettyName)
{
    EXPECT_EQ(Module::Mangle("tavra::Node *"), "_p_tavra__Node");
    EXPECT_EQ(Module::Mangle("ICollection<int > *"), "_p_ICollectionTint_t");
    EXPECT_EQ(Module::Mangle("int *"), "_p_int");
    EXPECT_EQ(Module::Mangle("tavra::Node **"), "_p_p_tavra__Node");
}

} // namespace
