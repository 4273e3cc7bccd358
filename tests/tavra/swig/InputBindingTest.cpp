// The script classes "Key", "Mouse", "Keyboard" and "Selection" and the input
// constants, from a real script state with the engine module opened.
#include "platform/script/Script.h"
#include "tavra/include/Key.h"
#include "tavra/include/KeyCode.h"
#include "tavra/include/Mouse.h"
#include "tavra/swig/tavraluabindings.h"

#include "tests/tavra/swig/EngineScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the input classes and constants by evaluating expressions in Lua and comparing their
// text. Objects are either made by the script, to see their initial state, or made natively and
// published as not-owned globals, to see that both sides work on the same data. Eval carries
// nearly all reads: it stores the value in the global "result" and turns it into a C++ string.
class InputBindingTest : public bindingtest::EngineScriptTest {
protected:
    void SetUp() override { ASSERT_EQ(luaopen_tavra(L), 1); }

    // The expression as text (numbers as the script shows them).
    std::string Eval(const std::string &expression)
    {
        EXPECT_EQ(Run("result = tostring(" + expression + ")"), "");
        lua_getglobal(L, "result");
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<none>";
        // Clears the whole stack, not just the one value, so nothing may be kept on it across an
        // Eval. The text has been copied by then, since the pointer from lua_tostring is only good
        // while Lua keeps the string.
        lua_settop(L, 0);
        return value;
    }
};

TEST_F(InputBindingTest, KeyFields)
{
    ASSERT_EQ(Run("k = Key()"), "");
    EXPECT_EQ(Eval("k.Code"), "0");
    EXPECT_EQ(Eval("k.Char"), "");
    EXPECT_EQ(Eval("k.Repeat"), "false");

    // Writing keeps the integer part, rounding down as the shift does.
    const struct {
        const char *written;
        const char *read;
    } codes[] = {{"65.75", "65"}, {"KeyCode_A", "65"}, {"231", "231"}, {"0.5", "0"}};
    // For example 65.75 is stored as 65 and 0.5 as 0; the fraction is dropped without an error.
    for (const auto &c : codes) {
        ASSERT_EQ(Run(std::string("k.Code = ") + c.written), "");
        EXPECT_EQ(Eval("k.Code"), c.read) << c.written;
    }

    ASSERT_EQ(Run("k.Char = 'x' k.Repeat = true"), "");
    EXPECT_EQ(Eval("k.Char"), "x");
    EXPECT_EQ(Eval("k.Repeat"), "true");
}

TEST_F(InputBindingTest, KeyFromNativeCode)
{
    tavra::Key key;
    // 0x20ac is 8364 in decimal, the number the script shows below.
    key.Code = 0x20ac;
    key.Char = Bstrlib::BString(u"\u20ac");
    // The last 0 marks the value as not owned: key lives on this function's stack and must not be
    // deleted by the collector.
    lodrin::SwigScriptObject{tavra::Key::s_pvSwigType, &key, 0}.SetGlobal(L, u"k");
    EXPECT_EQ(Eval("k.Code"), "8364");
    // The single UTF-16 unit reaches the script as its three UTF-8 bytes.
    EXPECT_EQ(Eval("k.Char"), "\xe2\x82\xac");
    ASSERT_EQ(Run("k.Code = 13 k.Char = 'ab'"), "");
    // The script's writes land in the native key, and Char takes more than one character.
    EXPECT_EQ(key.Code, 13u);
    EXPECT_EQ(key.Char, Bstrlib::BString(u"ab"));
}

TEST_F(InputBindingTest, MousePositionIsReadOnly)
{
    ASSERT_EQ(Run("m = Mouse()"), "");
    EXPECT_EQ(Eval("m.x"), "0");
    EXPECT_EQ(Eval("m:GetY()"), "0");
    // Reading works but assignment is refused by name, for coordinates and events alike.
    EXPECT_EQ(Run("m.x = 5"), "Attempt to set immutable variable: x");
    EXPECT_EQ(Run("m.onDown = 5"), "Attempt to set immutable variable: onDown");

    tavra::Mouse mouse;
    // A negative coordinate shows that the sign survives on the way to the script.
    mouse.SetPosition({-12, 640});
    lodrin::SwigScriptObject{tavra::Mouse::s_pvSwigType, &mouse, 0}.SetGlobal(L, u"mouse");
    EXPECT_EQ(Eval("mouse.x"), "-12");
    EXPECT_EQ(Eval("mouse:GetX()"), "-12");
    EXPECT_EQ(Eval("mouse.y"), "640");
}

TEST_F(InputBindingTest, EventsAreScriptFaces)
{
    ASSERT_EQ(Run("m = Mouse() kb = Keyboard() s = Selection()"), "");
    for (const char *event : {"m.onDown", "m.onUp", "m.onDoubleClick", "m.onMove", "kb.onKeyDown", "kb.onKeyUp",
                              "s.onFocusChange"})
        EXPECT_EQ(Eval(std::string("swig_type(") + event + ")"), "lodrin::detail::ILuaEvent *") << event;
    // Connecting a function must succeed; the event is not raised here.
    EXPECT_EQ(Run("m.onDown:connect(function() end)"), "");
}

TEST_F(InputBindingTest, NewSelectionHasNothingFocused)
{
    ASSERT_EQ(Run("s = Selection()"), "");
    EXPECT_EQ(Eval("s:GetFocus()"), "nil");
    // Nil is an accepted argument that focuses nothing and gives false, whereas an object of the
    // wrong class is an error.
    EXPECT_EQ(Eval("s:Focus(nil)"), "false");
    EXPECT_EQ(Run("s:Focus(Mouse())"), "Invalid argument 2");
}

TEST_F(InputBindingTest, Constants)
{
    // The buttons are separate bits (1, 2, 4), while the events are numbered in sequence (1, 2,
    // 3).
    const struct {
        const char *name;
        int value;
    } constants[] = {
        {"KeyboardEvent_Down", 1}, {"KeyboardEvent_Up", 2},
        {"MouseButtonEvent_Down", 1}, {"MouseButtonEvent_Up", 2}, {"MouseButtonEvent_DoubleClick", 3},
        {"MouseButton_None", 0}, {"MouseButton_Left", 1}, {"MouseButton_Middle", 2}, {"MouseButton_Right", 4},
    };
    for (const auto &c : constants)
        EXPECT_EQ(Eval(c.name), std::to_string(c.value)) << c.name;
}

TEST_F(InputBindingTest, KeyCodeConstants)
{
    std::vector<std::pair<std::string, int>> codes = {
        {"Backspace", 8}, {"Tab", 9}, {"Clear", 12}, {"Return", 13}, {"Shift", 16}, {"Control", 17},
        {"Menu", 18}, {"Pause", 19}, {"Capital", 20}, {"Escape", 27}, {"Space", 32}, {"Prior", 33},
        {"Next", 34}, {"Left", 37}, {"Up", 38}, {"Right", 39}, {"Down", 40}, {"Select", 41}, {"Print", 42},
        {"Snapshot", 44}, {"Insert", 45}, {"Delete", 46}, {"Help", 47}, {"Multiply", 106}, {"Add", 107},
        {"Seperator", 108}, {"Subtract", 109}, {"Decimal", 110}, {"Divide", 111}, {"NumLock", 144},
        {"Scroll", 145}, {"LShift", 160}, {"RShift", 161}, {"LControl", 162}, {"RControl", 163},
        {"LMenu", 164}, {"RMenu", 165}, {"Semicolon", 186}, {"Equals", 187}, {"Comma", 188}, {"Minus", 189},
        {"Period", 190}, {"ForwardSlash", 191}, {"Tilde", 192}, {"OpenBracket", 219}, {"BackSlash", 220},
        {"CloseBracket", 221}, {"Quote", 222}, {"Home", 224}, {"Back", 225}, {"Send", 226}, {"End", 227},
        {"SwipeUp", 228}, {"SwipeDown", 229}, {"SwipeLeft", 230}, {"SwipeRight", 231},
    };
    const char *digits[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
    // Digits start at 48 and number pad keys at 96, so Nine is 57 and NumPad9 is 105.
    for (int i = 0; i < 10; ++i) {
        codes.emplace_back(digits[i], 48 + i);
        codes.emplace_back("NumPad" + std::to_string(i), 96 + i);
    }
    // A letter's code is its upper-case character code, from 65 for A to 90 for Z.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        codes.emplace_back(std::string(1, letter), letter);
    // F1 is 112 and F24 is 135.
    for (int f = 1; f <= 24; ++f)
        codes.emplace_back("F" + std::to_string(f), 111 + f);
    // 56 listed names, 20 digits, 26 letters and 24 function keys. This guards the table itself,
    // as the count of globals below is compared with the same number.
    ASSERT_EQ(codes.size(), 126u);

    for (const auto &[name, value] : codes)
        EXPECT_EQ(Eval("KeyCode_" + name), std::to_string(value)) << name;
    // No other KeyCode_ name exists.
    ASSERT_EQ(Run("n = 0 for name in pairs(_G) do "
                  "if type(name) == 'string' and name:sub(1, 8) == 'KeyCode_' then n = n + 1 end end"),
              "");
    // With 126 different names already found one by one, an equal total leaves no room for an
    // extra one.
    EXPECT_EQ(Eval("n"), "126");
}

} // namespace
