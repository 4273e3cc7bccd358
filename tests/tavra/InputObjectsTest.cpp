// The mouse and keyboard objects fire their events to native handlers with the
// button, position and key, and to script handlers with what scripts are given.
#include "foundation/LuaObjectRef.h"
#include "platform/script/Script.h"
#include "tavra/include/KeyCode.h"
#include "tavra/include/Keyboard.h"
#include "tavra/include/Mouse.h"
#include "tavra/swig/tavraluabindings.h"

#include "tests/support/ScriptRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tavra::Key;
using tavra::MouseButton;
using tavra::Point;

// Collects what a native mouse handler is given. Both lists grow together, so the same index in
// each belongs to one event.
struct MouseRecord {
    void Record(MouseButton::Value button, Point position)
    {
        buttons.push_back(button);
        positions.push_back(position);
    }
    std::vector<MouseButton::Value> buttons;
    std::vector<Point> positions;
};

struct KeyRecord {
    // Stores a copy, so a test can go on changing its own key without altering what was recorded.
    void Record(const Key &key) { keys.push_back(key); }
    std::vector<Key> keys;
};

class InputObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(luaopen_tavra(L), 1); }
    // Runs after the test body, so a mouse or keyboard local to a test, with the script handlers
    // connected to it, goes while the Lua state is still open.
    void TearDown() override { platform::script::Close(L); }

    std::string Run(const std::string &code)
    {
        return testsupport::RunChunk(L, code);
    }
    std::string Global(const char *name)
    {
        lua_getglobal(L, name);
        // A nil global becomes the text nil, because lua_tostring would return null for it. The
        // value is copied before the pop, after which Lua may collect the string.
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "nil";
        lua_pop(L, 1);
        return value;
    }

    lua_State *L = platform::script::NewState();
};

TEST_F(InputObjectsTest, MouseEventsReachNativeHandlersWithButtonAndPosition)
{
    tavra::Mouse mouse;
    EXPECT_EQ(mouse.GetPosition(), (Point{0, 0}));
    MouseRecord down, move;
    mouse.onDown.Connect(&down, &MouseRecord::Record);
    mouse.onMove.Connect(&move, &MouseRecord::Record);

    mouse.SetPosition({120, 340});
    mouse.onDown.invoke(MouseButton::Left, mouse.GetPosition());
    // The event carries the position passed here, not the mouse's own: the handler gets (7, 9)
    // while the mouse stays at (120, 340). The single record also shows that SetPosition fired no
    // move event.
    mouse.onMove.invoke(MouseButton::None, {7, 9});

    EXPECT_EQ(down.buttons, std::vector<MouseButton::Value>{MouseButton::Left});
    EXPECT_EQ(down.positions, std::vector<Point>{(Point{120, 340})});
    EXPECT_EQ(move.buttons, std::vector<MouseButton::Value>{MouseButton::None});
    EXPECT_EQ(move.positions, std::vector<Point>{(Point{7, 9})});
    EXPECT_EQ(mouse.GetX(), 120);
    EXPECT_EQ(mouse.GetY(), 340);
}

TEST_F(InputObjectsTest, ScriptMouseHandlersGetTheButtonAfterTheirSelf)
{
    tavra::Mouse mouse;
    lodrin::SwigScriptObject{tavra::Mouse::s_pvSwigType, &mouse, 0}.SetGlobal(L, u"mouse");
    // Three ways of connecting: with an owner, which arrives as self before the button; with
    // varargs, which count what was passed; and with a lone function that reads the position from
    // the mouse itself, since scripts are not given one.
    ASSERT_EQ(Run("log = '' "
                  "owner = {name = 'owner'} "
                  "mouse.onDown:connect(function(self, button) log = log .. self.name .. ':' .. button .. ' ' end, owner) "
                  "mouse.onUp:connect(function(...) log = log .. 'up:' .. select('#', ...) .. ':' .. ... .. ' ' end) "
                  "mouse.onMove:connect(function(button) log = log .. 'move:' .. button .. '@' .. mouse.x .. ',' .. mouse:GetY() .. ' ' end)"),
              "");
    mouse.SetPosition({3, 4});
    // Left, None and Right reach the script as 1, 0 and 4. The log follows the order of these
    // calls, not the order of connecting.
    mouse.onDown.invoke(MouseButton::Left, mouse.GetPosition());
    mouse.onMove.invoke(MouseButton::None, mouse.GetPosition());
    mouse.onUp.invoke(MouseButton::Right, mouse.GetPosition());
    // The button alone: no further argument follows it.
    EXPECT_EQ(Global("log"), "owner:1 move:0@3,4 up:1:4 ");
}

TEST_F(InputObjectsTest, KeyboardEventsReachNativeAndScriptHandlers)
{
    tavra::Keyboard keyboard;
    KeyRecord downs;
    keyboard.onKeyDown.Connect(&downs, &KeyRecord::Record);
    lodrin::SwigScriptObject{tavra::Keyboard::s_pvSwigType, &keyboard, 0}.SetGlobal(L, u"keyboard");
    // The value given after the function is passed first and need not be a table: here it is the
    // string up, which the handler logs.
    ASSERT_EQ(Run("log = '' "
                  "function show(key) return key.Code .. '/' .. key.Char .. '/' .. tostring(key.Repeat) end "
                  "keyboard.onKeyDown:connect(function(key) log = log .. 'down ' .. show(key) .. ' ' end) "
                  "keyboard.onKeyUp:connect(function(self, key) log = log .. self .. ' ' .. show(key) end, 'up')"),
              "");

    Key key;
    key.Code = tavra::KeyCode::A;
    key.Char = Bstrlib::BString(u"A");
    key.Repeat = true;
    keyboard.onKeyDown.invoke(key);
    // The same key is reused, now with code 230 and the character U+00E6, which Lua sees as the
    // two UTF-8 bytes C3 A6.
    key.Code = tavra::KeyCode::SwipeLeft;
    key.Char = Bstrlib::BString(u"\u00e6");
    key.Repeat = false;
    keyboard.onKeyUp.invoke(key);

    EXPECT_EQ(Global("log"), "down 65/A/true up 230/\xc3\xa6/false");
    ASSERT_EQ(downs.keys.size(), 1u);
    EXPECT_EQ(downs.keys[0].Code, 65u);
    EXPECT_EQ(downs.keys[0].Char, Bstrlib::BString(u"A"));
    EXPECT_TRUE(downs.keys[0].Repeat);
}

TEST_F(InputObjectsTest, AScriptHandlerSeesTheKeyItWasGiven)
{
    // The key handed to scripts is the caller's record, not a copy the script owns.
    tavra::Keyboard keyboard;
    lodrin::SwigScriptObject{tavra::Keyboard::s_pvSwigType, &keyboard, 0}.SetGlobal(L, u"keyboard");
    ASSERT_EQ(Run("keyboard.onKeyDown:connect(function(key) key.Repeat = true end)"), "");
    Key key;
    // If the event passed on a copy, the script's write would be lost and the check below would
    // fail.
    keyboard.onKeyDown.invoke(key);
    EXPECT_TRUE(key.Repeat);
}

TEST_F(InputObjectsTest, AFailingScriptHandlerDoesNotStopTheNext)
{
    tavra::Mouse mouse;
    lodrin::SwigScriptObject{tavra::Mouse::s_pvSwigType, &mouse, 0}.SetGlobal(L, u"mouse");
    MouseRecord native;
    // The failing handler is connected first, so the other script handler and the native one run
    // only if its error is contained.
    ASSERT_EQ(Run("ran = 'no' "
                  "mouse.onDown:connect(function() error('broken handler') end) "
                  "mouse.onDown:connect(function(button) ran = 'yes ' .. button end)"),
              "");
    mouse.onDown.Connect(&native, &MouseRecord::Record);
    mouse.onDown.invoke(MouseButton::Left, {1, 2});
    EXPECT_EQ(Global("ran"), "yes 1");
    EXPECT_EQ(native.buttons.size(), 1u);
}

} // namespace
