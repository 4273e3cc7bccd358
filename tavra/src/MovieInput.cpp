// The movie's input entry points and the listener lists they feed.
#include "tavra/include/Movie.h"

#include "tavra/include/Debug.h"
#include "tavra/include/Key.h"
#include "tavra/include/Node.h"
#include "tavra/include/Point.h"
#include "tavra/include/SceneGraphObject.h"
#include "tavra/include/TypedKey.h"

#include <algorithm>

namespace tavra {

namespace {

// Char starts as the low 16 bits of the code, so 0x10041 keeps Code 0x10041 but gets the character
// 0x0041. The typed key functions replace Char with the real text.
Key MakeKey(unsigned int code, bool repeat)
{
    Key key;
    key.Code = code;
    key.Char = Bstrlib::BString(static_cast<char16_t>(code & 0xFFFFu));
    key.Repeat = repeat;
    return key;
}

} // namespace

// Offers the list front to back until a visit returns true. The walk's record sits on this stack
// frame, linked through m_walks, so that InsertListener and RemoveListener can correct its
// position when a handler changes the list; nested walks chain through outer.
template <class Visit>
bool Movie::WalkListeners(std::vector<Node *> &list, Visit visit)
{
    ListenerWalk walk{&list, 0, m_walks};
    m_walks = &walk;
    bool taken = false;
    // The size is read again on each round and next moves on before the visit, so a listener may
    // remove itself while it is being called.
    while (!taken && walk.next < list.size())
        taken = visit(list[walk.next++]);
    m_walks = walk.outer;
    return taken;
}

// New listeners go to the front. Node::Update registers a node before its children, so a child is
// offered input ahead of its parent.
void Movie::InsertListener(std::vector<Node *> &list, Node *node)
{
    // Every listener is called on input, so a null one is reported and left out.
    if (!node)
        return;
    list.insert(list.begin(), node);
    // Entries have moved up by one: a walk at next 2 goes to 3, so it neither repeats a listener
    // nor visits the new one.
    for (ListenerWalk *walk = m_walks; walk; walk = walk->outer)
        if (walk->list == &list)
            ++walk->next;
}

void Movie::RemoveListener(std::vector<Node *> &list, Node *node)
{
    // A node that is not listed is no error here: a detaching node asks to leave both lists
    // whether it joined them or not.
    const auto found = std::find(list.begin(), list.end(), node);
    if (found == list.end())
        return;
    const std::size_t index = static_cast<std::size_t>(found - list.begin());
    list.erase(found);
    // Only removals behind the walk shift it. With next at 3, removing index 1 makes it 2;
    // removing index 3 leaves it, as the following entry slides into that place.
    for (ListenerWalk *walk = m_walks; walk; walk = walk->outer)
        if (walk->list == &list && index < walk->next)
            --walk->next;
}

void Movie::AddMouseListener(Node *pNode)
{
    TAVRA_ASSERT(pNode != NULL);
    InsertListener(m_mouseListeners, pNode);
}

void Movie::RemoveMouseListener(Node *pNode)
{
    TAVRA_ASSERT(pNode != NULL);
    RemoveListener(m_mouseListeners, pNode);
}

void Movie::AddSwipeListener(Node *pNode)
{
    TAVRA_ASSERT(pNode != NULL);
    InsertListener(m_swipeListeners, pNode);
}

void Movie::RemoveSwipeListener(Node *pNode)
{
    TAVRA_ASSERT(pNode != NULL);
    RemoveListener(m_swipeListeners, pNode);
}

void Movie::StoreMousePosition(int x, int y)
{
    m_mouseX = x;
    m_mouseY = y;
    m_mouse.SetPosition(Point{x, y});
}

bool Movie::ProcessMouseEvent(MouseEvent::Value event, int x, int y)
{
    const Point point{x, y};
    switch (event) {
    case MouseEvent::Move: {
        // Stored before any handler runs, so scripts that ask for the position see the new one.
        StoreMousePosition(x, y);
        m_mouse.onMove.invoke(MouseButton::None, point);
        WalkListeners(m_mouseListeners, [&](Node *node) {
            // Moves are never consumed: each listener must hear of them to notice the pointer
            // leaving it.
            node->ProcessMouseMove(MouseButton::None, point);
            return false;
        });
        return false;
    }
    case MouseEvent::Down:
    case MouseEvent::Up: {
        const bool down = event == MouseEvent::Down;
        StoreMousePosition(x, y);
        (down ? m_mouse.onDown : m_mouse.onUp).invoke(MouseButton::Left, point);
        const MouseButtonEvent::Value buttonEvent = down ? MouseButtonEvent::Down : MouseButtonEvent::Up;
        // The first listener to report the button as handled ends the walk, and those behind it
        // are not called.
        return WalkListeners(m_mouseListeners, [&](Node *node) {
            return node->ProcessMouseButton(buttonEvent, MouseButton::Left, point);
        });
    }
    }
    return false;
}

bool Movie::ProcessSwipeCompleteEvent(unsigned int key, int x, int y)
{
    Key record = MakeKey(key, false);
    const Point point{x, y};
    StoreMousePosition(x, y);
    m_mouse.onUp.invoke(MouseButton::Left, point);
    bool taken = false;
    WalkListeners(m_swipeListeners, [&](Node *node) {
        // The call stands left of the ||, so a swipe already taken still reaches the remaining
        // listeners, which drop their pressed state.
        taken = node->ProcessSwipeComplete(record, point) || taken;
        return false;
    });
    return taken;
}

bool Movie::ProcessKeyEvent(KeyboardEvent::Value event, unsigned int key, bool repeat)
{
    return ProcessTypedKeyEvent(*this, event, key, repeat, static_cast<char16_t>(key & 0xFFFFu));
}

bool ProcessTypedKeyEvent(Movie &movie, KeyboardEvent::Value event, unsigned int key, bool repeat, char16_t typed)
{
    // A zero character means that nothing was typed and becomes empty text, not a string holding a
    // NUL.
    return ProcessTypedKeyEvent(movie, event, key, repeat,
                                typed ? std::u16string_view(&typed, 1) : std::u16string_view());
}

bool ProcessTypedKeyEvent(Movie &movie, KeyboardEvent::Value event, unsigned int key, bool repeat,
                          std::u16string_view typed)
{
    Key record = MakeKey(key, repeat);
    record.Char = Bstrlib::BString(typed.data(), int(typed.size()));
    if (event == KeyboardEvent::Down)
        movie.GetKeyboard()->onKeyDown.invoke(record);
    else if (event == KeyboardEvent::Up)
        movie.GetKeyboard()->onKeyUp.invoke(record);
    // The focus is read after the keyboard's own handlers, so a handler that moves it also decides
    // which object gets this key.
    SceneGraphObject *focus = movie.GetSelection()->GetFocus();
    return focus ? focus->ProcessKey(event, record) : false;
}

bool ProcessTypedKeyEventWithin(Movie &movie, const Asset &within, KeyboardEvent::Value event, unsigned int key,
                                bool repeat, std::u16string_view typed)
{
    SceneGraphObject *focus = movie.GetSelection()->GetFocus();
    // The key is delivered only if the focus is the given asset or lies below it. The keyboard's
    // own events are not raised on this path.
    for (const Asset *at = focus; at; at = at->GetParent()) {
        if (at == &within) {
            Key record = MakeKey(key, repeat);
            record.Char = Bstrlib::BString(typed.data(), int(typed.size()));
            focus->ProcessKey(event, record);
            // Key handlers may change the tree, so the parent chain is not read again after the
            // delivery.
            break;
        }
    }
    return true;
}

} // namespace tavra
