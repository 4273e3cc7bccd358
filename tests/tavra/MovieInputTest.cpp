// The movie's input entry points: the script-visible input objects fire first,
// then the listeners registered in the last update are offered the input.
#include "tavra/include/Movie.h"

#include "tavra/include/Node.h"
#include "tavra/include/SceneGraphObject.h"
#include "tavra/include/TypedKey.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

using tavra::Key;
using tavra::KeyboardEvent;
using tavra::MouseButton;
using tavra::MouseButtonEvent;
using tavra::MouseEvent;
using tavra::Point;

// Shared by the fixture's mouse handlers and the listeners, so one list shows the order across
// both. It outlives each test, hence the clear in SetUp.
std::vector<std::string> g_log;

// A listener that logs what it was offered and answers as told.
class Listener : public tavra::Node {
public:
    // In the initialiser, the name inside std::move is the parameter, not the member. By default a
    // listener refuses, so an event is passed on.
    explicit Listener(std::string name, bool takes = false) : name(std::move(name)), takes(takes) {}

    // Logs for example "second down 1 10,20": name, direction, button number, position. Any event
    // other than Down is written as "up".
    bool ProcessMouseButton(MouseButtonEvent::Value event, MouseButton::Value button, const Point &point) override
    {
        g_log.push_back(name + (event == MouseButtonEvent::Down ? " down " : " up ") + std::to_string(button) + " " +
                        std::to_string(point.x) + "," + std::to_string(point.y));
        // Runs after the logging, so a listener that removes itself here still shows up in the
        // log. The test for empty is needed because calling an empty std::function throws.
        if (onOffer)
            onOffer();
        return takes;
    }
    // There is no result to give, so takes plays no part in a move.
    void ProcessMouseMove(MouseButton::Value button, const Point &point) override
    {
        g_log.push_back(name + " move " + std::to_string(button) + " " + std::to_string(point.x) + "," +
                        std::to_string(point.y));
        if (onOffer)
            onOffer();
    }
    bool ProcessSwipeComplete(const Key &key, const Point &point) override
    {
        g_log.push_back(name + " swipe " + std::to_string(key.Code) + " " + std::to_string(point.x) + "," +
                        std::to_string(point.y));
        return takes;
    }

    std::string name;
    // Tests change this between events to make the same listener refuse what it took before.
    bool takes;
    std::function<void()> onOffer;
};

// Stands in for a focused object: it records each key it gets and answers true, so a true result
// from the movie shows that the key arrived here.
class KeyTarget : public tavra::SceneGraphObject {
public:
    bool AcceptsFocus() override { return true; }
    bool ProcessKey(KeyboardEvent::Value event, Key &key) override
    {
        events.push_back(event);
        codes.push_back(key.Code);
        return true;
    }
    // Kept as int so that the recorded events compare directly with a plain vector<int>.
    std::vector<int> events;
    std::vector<uint32_t> codes;
};

class MovieInputTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so movie and keys start fresh; only the global log
    // has to be emptied by hand.
    void SetUp() override
    {
        g_log.clear();
        movie = new tavra::Movie;
        tavra::Mouse *mouse = movie->GetMouse();
        mouse->onDown.Connect(this, &MovieInputTest::Down);
        mouse->onUp.Connect(this, &MovieInputTest::Up);
        mouse->onMove.Connect(this, &MovieInputTest::Move);
        movie->GetKeyboard()->onKeyDown.Connect(this, &MovieInputTest::KeyDown);
        movie->GetKeyboard()->onKeyUp.Connect(this, &MovieInputTest::KeyUp);
    }

    // Uses the listeners' layout of button and position, so the expected strings differ only in
    // their first words.
    void Log(const char *what, MouseButton::Value button, Point p)
    {
        g_log.push_back(std::string(what) + " " + std::to_string(button) + " " + std::to_string(p.x) + "," +
                        std::to_string(p.y));
    }
    void Down(MouseButton::Value button, Point p) { Log("onDown", button, p); }
    void Up(MouseButton::Value button, Point p) { Log("onUp", button, p); }
    void Move(MouseButton::Value button, Point p) { Log("onMove", button, p); }
    void KeyDown(const Key &key) { keys.push_back("down " + std::to_string(key.Code) + Char(key) + Repeat(key)); }
    void KeyUp(const Key &key) { keys.push_back("up " + std::to_string(key.Code) + Char(key) + Repeat(key)); }
    // One UTF-16 unit is printed by value, as " char 75"; any other length by its count, so an
    // empty Char gives " chars 0".
    static std::string Char(const Key &key)
    {
        std::u16string_view c = key.Char.view();
        return c.size() == 1 ? " char " + std::to_string(unsigned(c[0])) : " chars " + std::to_string(c.size());
    }
    static std::string Repeat(const Key &key) { return key.Repeat ? " repeat" : ""; }

    boost::intrusive_ptr<tavra::Movie> movie;
    // Kept apart from g_log so that a test can check the keys and still require that no mouse or
    // listener entry was made.
    std::vector<std::string> keys;
};

TEST_F(MovieInputTest, PressGoesToTheListenersFrontFirstUntilOneTakesIt)
{
    // Both are willing to take the press, so a missing entry for first can only mean that the walk
    // stopped at second.
    Listener first("first", true), second("second", true);
    movie->AddMouseListener(&first);
    movie->AddMouseListener(&second);
    EXPECT_TRUE(movie->ProcessMouseEvent(MouseEvent::Down, 10, 20));
    EXPECT_EQ(g_log, (std::vector<std::string>{"onDown 1 10,20", "second down 1 10,20"}))
        << "the node added last is offered first, and it took the press";
    EXPECT_EQ(movie->GetMouseX(), 10);
    EXPECT_EQ(movie->GetMouseY(), 20);
    EXPECT_EQ(movie->GetMouse()->GetPosition(), (Point{10, 20}));

    g_log.clear();
    // With second refusing, the release goes on to first, whose answer makes the result true.
    second.takes = false;
    EXPECT_TRUE(movie->ProcessMouseEvent(MouseEvent::Up, 11, 21));
    EXPECT_EQ(g_log, (std::vector<std::string>{"onUp 1 11,21", "second up 1 11,21", "first up 1 11,21"}));

    g_log.clear();
    first.takes = false;
    EXPECT_FALSE(movie->ProcessMouseEvent(MouseEvent::Down, 1, 2)) << "nobody took it";
    // The mouse event plus two refusals.
    EXPECT_EQ(g_log.size(), 3u);
}

TEST_F(MovieInputTest, MoveGoesToEveryListenerAndAnswersFalse)
{
    EXPECT_FALSE(movie->ProcessMouseEvent(MouseEvent::Move, 5, 6));
    EXPECT_EQ(g_log, (std::vector<std::string>{"onMove 0 5,6"})) << "no listeners: only the mouse event";

    // Both would take a press, yet both get the move and the result stays false.
    Listener a("a", true), b("b", true);
    movie->AddMouseListener(&a);
    movie->AddMouseListener(&b);
    g_log.clear();
    EXPECT_FALSE(movie->ProcessMouseEvent(MouseEvent::Move, -3, 700));
    EXPECT_EQ(g_log, (std::vector<std::string>{"onMove 0 -3,700", "b move 0 -3,700", "a move 0 -3,700"}));
    EXPECT_EQ(movie->GetMouse()->GetPosition(), (Point{-3, 700}));
}

TEST_F(MovieInputTest, OtherEventValuesChangeNothing)
{
    Listener a("a", true);
    movie->AddMouseListener(&a);
    // Sets a known position, so an ignored event at 100,100 that still moved the mouse would be
    // noticed.
    movie->ProcessMouseEvent(MouseEvent::Move, 7, 8);
    g_log.clear();
    for (int value : {0, 0x203, 515, 1933})
        EXPECT_FALSE(movie->ProcessMouseEvent(static_cast<MouseEvent::Value>(value), 100, 100));
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(movie->GetMouseX(), 7);
    EXPECT_EQ(movie->GetMouse()->GetPosition(), (Point{7, 8}));
}

TEST_F(MovieInputTest, SwipeGoesToEverySwipeListener)
{
    Listener first("first", true), second("second", false), pointerOnly("pointer", true);
    movie->AddSwipeListener(&first);
    movie->AddSwipeListener(&second);
    movie->AddMouseListener(&pointerOnly);
    // A swipe also fires onUp with button 1 and moves the mouse position before the listeners are
    // called. One taker, first, is enough for true here although second refuses.
    EXPECT_TRUE(movie->ProcessSwipeCompleteEvent(230, 40, 50));
    EXPECT_EQ(g_log, (std::vector<std::string>{"onUp 1 40,50", "second swipe 230 40,50", "first swipe 230 40,50"}))
        << "all are called whatever they answer; mouse listeners are not";
    EXPECT_EQ(movie->GetMouse()->GetPosition(), (Point{40, 50}));

    first.takes = false;
    EXPECT_FALSE(movie->ProcessSwipeCompleteEvent(231, 0, 0));
}

TEST_F(MovieInputTest, ListenerRemovedDuringDispatchIsNotCalledAndNoneIsSkipped)
{
    // All refuse by default, so nothing but a removal can keep a listener from being offered the
    // press.
    Listener a("a"), b("b"), c("c");
    movie->AddMouseListener(&c);
    movie->AddMouseListener(&b);
    movie->AddMouseListener(&a);  // list: a, b, c

    // The front listener leaves during the walk: the others still get the press.
    a.onOffer = [&] { movie->RemoveMouseListener(&a); };
    // Once a has left, the list is b, c. A walk that simply stepped on to index 1 would land on c
    // and miss b.
    movie->ProcessMouseEvent(MouseEvent::Down, 0, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"onDown 1 0,0", "a down 1 0,0", "b down 1 0,0", "c down 1 0,0"}));

    // A listener removes one that has not been offered yet: that one is not called.
    g_log.clear();
    // The list is now b, c, and a's own callback is out of play. Removing c while b is being
    // offered the move must keep c from being called through a stale copy of the list.
    b.onOffer = [&] { movie->RemoveMouseListener(&c); };
    movie->ProcessMouseEvent(MouseEvent::Move, 1, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"onMove 0 1,1", "b move 0 1,1"}));
    EXPECT_EQ(movie->GetMouseListeners(), (std::vector<tavra::Node *>{&b}));
}

TEST_F(MovieInputTest, RemovingKeepsTheOrderOfTheOthers)
{
    Listener a("a"), b("b"), c("c");
    // Each add goes to the front and duplicates are accepted: a, then b a, then c b a, then a c b
    // a.
    for (Listener *l : {&a, &b, &c, &a})
        movie->AddSwipeListener(l);  // a, c, b, a
    movie->RemoveSwipeListener(&a);
    EXPECT_EQ(movie->GetSwipeListeners(), (std::vector<tavra::Node *>{&c, &b, &a})) << "only the first occurrence";
    Listener stranger("x");
    // Removing a node that is not listed leaves the list as it was.
    movie->RemoveSwipeListener(&stranger);
    EXPECT_EQ(movie->GetSwipeListeners().size(), 3u);
}

TEST_F(MovieInputTest, NullListenerIsReportedAndLeftOut)
{
    // Must exist before the calls below, so that their reports are collected.
    testsupport::TraceCollector traces;
    movie->AddMouseListener(nullptr);
    movie->AddSwipeListener(nullptr);
    movie->RemoveMouseListener(nullptr);

    ASSERT_EQ(traces.Traces().size(), 3u);
    EXPECT_EQ(traces.Count(u"pNode != NULL"), 3) << traces.Text();
    EXPECT_TRUE(movie->GetMouseListeners().empty());
    EXPECT_FALSE(movie->ProcessMouseEvent(MouseEvent::Down, 0, 0)) << "input still flows";
}

TEST_F(MovieInputTest, KeysFireTheKeyboardAndGoToTheFocusOnly)
{
    // Would take any pointer input, so a key that strayed into either list would leave an entry in
    // g_log.
    Listener pointer("pointer", true);
    movie->AddMouseListener(&pointer);
    movie->AddSwipeListener(&pointer);

    // 0x10041 is 65601, and its low 16 bits are 0x41, which is the 65 expected in Char.
    EXPECT_FALSE(movie->ProcessKeyEvent(KeyboardEvent::Down, 0x10041, false)) << "nothing has the focus";
    EXPECT_FALSE(movie->ProcessKeyEvent(KeyboardEvent::Up, 13, true));
    EXPECT_FALSE(movie->ProcessKeyEvent(static_cast<KeyboardEvent::Value>(3), 13, false));
    EXPECT_EQ(keys, (std::vector<std::string>{"down 65601 char 65", "up 13 char 13 repeat"}))
        << "Char is the code's low 16 bits; other event values fire nothing";
    keys.clear();
    // A typed character keeps its case in Char; the code stays the key's.
    EXPECT_FALSE(tavra::ProcessTypedKeyEvent(*movie, KeyboardEvent::Down, 'K', false, u'k'));
    EXPECT_FALSE(tavra::ProcessTypedKeyEvent(*movie, KeyboardEvent::Up, 'K', false, u'K'));
    EXPECT_EQ(keys, (std::vector<std::string>{"down 75 char 107", "up 75 char 75"}));
    keys.clear();
    // A character of two UTF-16 units comes whole in one key's Char.
    EXPECT_FALSE(
        tavra::ProcessTypedKeyEvent(*movie, KeyboardEvent::Down, 0, false, std::u16string_view(u"\U0001F600")));
    // U+1F600 is a surrogate pair, so Char holds two units and the helper prints their count; the
    // code stays 0 as passed.
    EXPECT_EQ(keys, (std::vector<std::string>{"down 0 chars 2"}));
    EXPECT_TRUE(g_log.empty()) << "keys never go to the listener lists";

    KeyTarget target;
    ASSERT_TRUE(movie->GetSelection()->Focus(&target, 0));
    // The same kind of call answered false without a focus, so this true comes from the target's
    // ProcessKey.
    EXPECT_TRUE(movie->ProcessKeyEvent(KeyboardEvent::Down, 37, false));
    EXPECT_EQ(target.events, (std::vector<int>{KeyboardEvent::Down}));
    EXPECT_EQ(target.codes, (std::vector<uint32_t>{37}));
    // The target is a local and ends before the fixture's movie, so the focus is taken off it
    // first.
    movie->GetSelection()->Focus(nullptr, 0);
}

} // namespace
