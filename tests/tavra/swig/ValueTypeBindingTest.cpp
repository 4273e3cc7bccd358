// The value classes scripts build and read: Color, Vector2, Vector3, Vector3F, RectF.
#include "foundation/SwigRuntime.h"
#include "platform/script/Script.h"
#include "tavra/include/Color.h"
#include "tavra/include/RectF.h"
#include "tavra/include/Vector2.h"
#include "tavra/include/Vector3.h"
#include "tavra/include/Vector3F.h"
#include "tavra/swig/tavraluabindings.h"

#include "tests/tavra/swig/EngineScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

using lodrin::fixed;

// Runs short Lua scripts against the tavra bindings and checks the outcome from both sides. A
// script stores a value in a global; Object then hands the test the C++ object behind that global,
// while Number and String evaluate an expression and bring its result back. The tests in this file
// go through construction, field access and methods in turn. SetUp has to open the module before a
// script can name its classes.
class ValueTypeBindingTest : public bindingtest::EngineScriptTest {
protected:
    void SetUp() override { ASSERT_EQ(luaopen_tavra(L), 1); }

    // The value travels through the global "result", which each call overwrites, so scripts here
    // should not keep their own data under that name. The pop leaves the Lua stack as it was.
    // lua_tonumber gives 0 for a value that is no number, so nil reads as 0.
    double Number(const std::string &expression)
    {
        EXPECT_EQ(Run("result = " + expression), "");
        lua_getglobal(L, "result");
        const double number = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return number;
    }
};

TEST_F(ValueTypeBindingTest, ColourConstructorsTruncateChannelsToEightBits)
{
    // Each channel keeps the low eight bits of the whole part: 300 - 256 leaves 44, -1 wraps to
    // 255, 256 to 0, and 7.9 loses its fraction. Alpha is 255 unless a fourth number is given.
    struct Case {
        const char *code;
        tavra::Color expected;
    } cases[] = {
        {"c = Color()", {255, 255, 255, 255}},
        {"c = Color(255, 128, 0)", {255, 128, 0, 255}},
        {"c = Color(300, 0, 0)", {44, 0, 0, 255}},
        {"c = Color(1, 2, 3, 4)", {1, 2, 3, 4}},
        {"c = Color(-1, 256, 7.9, 0)", {255, 0, 7, 0}},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(Run(c.code), "") << c.code;
        // Owned means that Lua's collector frees the object, as it must for one a script
        // constructed.
        bool owned = false;
        const tavra::Color *color = Object<tavra::Color>("c", &owned);
        ASSERT_NE(color, nullptr) << c.code;
        EXPECT_EQ(*color, c.expected) << c.code;
        EXPECT_TRUE(owned) << c.code;
    }
    // No fields for scripts.
    EXPECT_EQ(String("Color().red"), "nil");
    EXPECT_EQ(String("swig_type(Color())"), "tavra::Color *");
}

TEST_F(ValueTypeBindingTest, ConstructorsChooseByArgumentCountOnly)
{
    // Color takes 0, 3 or 4 numbers, so 1, 2 and 5 find no overload; the error names the
    // constructor's wrapper, not the class.
    const std::pair<const char *, const char *> cases[] = {
        {"Color(1)", "No matching function for overloaded 'new_Color'"},
        {"Color(1, 2)", "No matching function for overloaded 'new_Color'"},
        {"Color(1, 2, 3, 4, 5)", "No matching function for overloaded 'new_Color'"},
        {"Vector2(1)", "No matching function for overloaded 'new_Vector2'"},
        {"Vector3(1, 2)", "No matching function for overloaded 'new_Vector3'"},
        {"Vector3F(1)", "No matching function for overloaded 'new_Vector3F'"},
        {"RectF(1, 2, 3)", "No matching function for overloaded 'new_RectF'"},
    };
    for (const auto &[code, error] : cases)
        EXPECT_EQ(Run(std::string("v = ") + code), error) << code;

    ASSERT_EQ(Run("a = Vector2() b = Vector2(1.5, -2) c = Vector3() d = Vector3(1, 2.25, -3) e = RectF() "
                  "f = RectF(1, 2, 3.5, 4)"),
              "");
    EXPECT_EQ(*Object<tavra::Vector2>("a"), tavra::Vector2());
    // Raw values are 16.16 fixed point: 1.5 * 65536 is 0x18000.
    EXPECT_EQ(*Object<tavra::Vector2>("b"), tavra::Vector2(fixed::FromRaw(0x18000), fixed::FromInt(-2)));
    EXPECT_EQ(*Object<tavra::Vector3>("c"), tavra::Vector3());
    EXPECT_EQ(*Object<tavra::Vector3>("d"), tavra::Vector3(fixed::FromInt(1), fixed::FromRaw(0x24000), fixed::FromInt(-3)));
    EXPECT_EQ(*Object<tavra::RectF>("e"), tavra::RectF());
    EXPECT_EQ(*Object<tavra::RectF>("f"),
              tavra::RectF(fixed::FromInt(1), fixed::FromInt(2), fixed::FromRaw(0x38000), fixed::FromInt(4)));
}

TEST_F(ValueTypeBindingTest, Vector3AccessorsAndAttributesShareTheirFields)
{
    // Mixes setters with attributes on purpose: z becomes 4.5 + -1 = 3.5, which holds only if v.x
    // sees what SetX wrote and GetY sees the plain assignment to y.
    ASSERT_EQ(Run("v = Vector3(1, 2, 3) v:SetX(4.5) v.y = -1 v:SetZ(v.x + v:GetY())"), "");
    EXPECT_EQ(*Object<tavra::Vector3>("v"),
              tavra::Vector3(fixed::FromRaw(0x48000), fixed::FromInt(-1), fixed::FromRaw(0x38000)));
    EXPECT_EQ(Number("v:GetX()"), 4.5);
    EXPECT_EQ(Number("v.z"), 3.5);
    EXPECT_EQ(String("v.w"), "nil");
}

TEST_F(ValueTypeBindingTest, Vector3FCrossesAsSixteenSixteenAndNormalizesIntoANewValue)
{
    ASSERT_EQ(Run("v = Vector3F(3, 4, 0) n = v:Normalize()"), "");
    EXPECT_EQ(Number("v:LengthSquared()"), 25);
    EXPECT_EQ(Number("v:Length()"), 5);
    // The pointer stays good for the whole test because the global v keeps the object alive; later
    // scripts change its fields but never reassign v.
    const tavra::Vector3F *v = Object<tavra::Vector3F>("v");
    EXPECT_EQ(v->x, 3.0f);
    EXPECT_EQ(v->y, 4.0f);
    bool owned = false;
    const tavra::Vector3F *n = Object<tavra::Vector3F>("n", &owned);
    // Normalize must leave its operand alone: v still holds 3 and 4 above, and n is a separate
    // object.
    ASSERT_NE(n, v);
    EXPECT_TRUE(owned);
    EXPECT_FLOAT_EQ(n->x, 0.6f);
    EXPECT_FLOAT_EQ(n->y, 0.8f);
    // 0.6 has no exact 16.16 form, so the expected number goes through the same conversion instead
    // of being written as 0.6.
    EXPECT_EQ(Number("n.x"), fixed::FromFloat(0.6f).Raw() / 65536.0);

    ASSERT_EQ(Run("v.x = 0.5 v.z = -2"), "");
    EXPECT_EQ(v->x, 0.5f);
    EXPECT_EQ(v->z, -2.0f);
    EXPECT_EQ(Number("v.x"), 0.5);
}

TEST_F(ValueTypeBindingTest, RectFSetReadsMissingNumbersAsZero)
{
    // The missing fourth number sets the height to 0; the old height of 4 is not kept.
    ASSERT_EQ(Run("r = RectF(1, 2, 3, 4) r:set(5, 6, 7)"), "");
    EXPECT_EQ(*Object<tavra::RectF>("r"), tavra::RectF(fixed::FromInt(5), fixed::FromInt(6), fixed::FromInt(7), fixed()));
    // x becomes 6 + 0.25 = 6.25, raw 0x64000.
    ASSERT_EQ(Run("r:SetWidth(0.25) r.height = 9 r.x = r:GetY() + r.width"), "");
    EXPECT_EQ(*Object<tavra::RectF>("r"),
              tavra::RectF(fixed::FromRaw(0x64000), fixed::FromInt(6), fixed::FromRaw(0x4000), fixed::FromInt(9)));
    EXPECT_EQ(Number("r:GetHeight()"), 9);
    // Called with a dot, the method gets the Vector3 as its self, and the type check rejects it.
    EXPECT_EQ(Run("r.GetX(Vector3())"), "Invalid argument 1");
}

} // namespace
