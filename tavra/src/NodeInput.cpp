// Pointer, swipe and key input of a node: how the movie's offers turn into the
// node's events and how key presses move the focus or bubble up the tree.
#include "tavra/include/Camera.h"
#include "tavra/include/KeyCode.h"
#include "tavra/include/Node.h"
#include "tavra/src/NodeDeletionWatch.h"

namespace tavra {

// Node::Update asks this before it registers the node, so a node without any of these handlers
// costs nothing during mouse input.
bool Node::HandlesMouse()
{
    return onPress.HasHandlers() || onRelease.HasHandlers() || onReleaseOutside.HasHandlers() ||
           onRollOver.HasHandlers() || onRollOut.HasHandlers() || onMouseDown.HasHandlers() ||
           onMouseMove.HasHandlers() || onMouseUp.HasHandlers();
}

// These are the two events ProcessSwipeComplete can raise; a handler for onRelease alone does not
// bring a node into the swipe list.
bool Node::HandlesSwipe()
{
    return onReleaseOutside.HasHandlers() || onMouseUp.HasHandlers();
}

// The result tells the movie whether to stop offering the event. It can only come from onPress,
// onRelease or onReleaseOutside; onMouseDown and onMouseUp run without a hit test and have no say
// in it.
bool Node::ProcessMouseButton(MouseButtonEvent::Value event, MouseButton::Value, const Point &point)
{
    // Each handler may delete this node: after one has run, nothing of it is touched
    // unless it is still there.
    const NodeDeletionWatch watch(this);
    bool handled = false;
    switch (event) {
    case MouseButtonEvent::Down:
        onMouseDown.invoke(GetScriptObject());
        if (watch.Deleted())
            return handled;
        if (Camera *camera = GetCamera(); camera && camera->HitTest(point, this)) {
            // Set before onPress runs, because that handler may delete the node.
            m_pressed = true;
            onPress.invoke(GetScriptObject(), out_param<bool>(&handled));
        }
        break;
    case MouseButtonEvent::Up: {
        onMouseUp.invoke(GetScriptObject());
        if (watch.Deleted())
            return handled;
        // The press is used up before a release handler runs, so one press gives at most one
        // release event.
        const bool pressed = m_pressed;
        m_pressed = false;
        // A button pressed elsewhere and let go over this node ends here, with onMouseUp as its
        // only event.
        if (!pressed || (!onRelease.HasHandlers() && !onReleaseOutside.HasHandlers()))
            break;
        // Without a camera nothing can be hit, so the release counts as outside.
        Camera *camera = GetCamera();
        if (camera && camera->HitTest(point, this))
            onRelease.invoke(GetScriptObject(), out_param<bool>(&handled));
        else
            onReleaseOutside.invoke(GetScriptObject(), out_param<bool>(&handled));
        break;
    }
    default:
        break;
    }
    return handled;
}

bool Node::Tap()
{
    // Raises onRelease directly, with no hit test and no look at m_pressed. The flag is a local,
    // so it can still be read if the handler deletes the node.
    bool handled = false;
    onRelease.invoke(GetScriptObject(), out_param<bool>(&handled));
    return handled;
}

void Node::ProcessMouseMove(MouseButton::Value, const Point &point)
{
    const NodeDeletionWatch watch(this);
    bool hit = false;
    // The hit test is made only when a roll handler needs it. Otherwise hit stays false, and a
    // node still marked as rolled over is reset below.
    if (onRollOver.HasHandlers() || onRollOut.HasHandlers()) {
        Camera *camera = GetCamera();
        hit = camera && camera->HitTest(point, this);
    }
    onMouseMove.invoke(GetScriptObject());
    if (watch.Deleted())
        return;
    // Only changes raise events: outside, inside, inside, outside gives one onRollOver and one
    // onRollOut.
    if (hit && !m_rolledOver) {
        m_rolledOver = true;
        onRollOver.invoke(GetScriptObject());
    } else if (!hit && m_rolledOver) {
        m_rolledOver = false;
        onRollOut.invoke(GetScriptObject());
    }
}

bool Node::ProcessSwipeComplete(const Key &, const Point &)
{
    const NodeDeletionWatch watch(this);
    bool handled = false;
    onMouseUp.invoke(GetScriptObject());
    if (watch.Deleted())
        return handled;
    const bool pressed = m_pressed;
    m_pressed = false;
    // A finished swipe counts as a release outside even when it ends over the node, so there is no
    // hit test and no onRelease.
    if (onReleaseOutside.HasHandlers() && pressed)
        onReleaseOutside.invoke(GetScriptObject(), out_param<bool>(&handled));
    return handled;
}

bool Node::ProcessKey(KeyboardEvent::Value event, Key &key)
{
    bool handled = false;
    if (event == KeyboardEvent::Down)
        onKeyDown.invoke(GetScriptObject(), key, out_param<bool>(&handled));
    else if (event == KeyboardEvent::Up)
        onKeyUp.invoke(GetScriptObject(), key, out_param<bool>(&handled));
    // A key passes through the node's handlers, then ProcessKeyPreFocus, then the arrow keys, then
    // the ancestor; the first to take it ends the chain.
    if (handled)
        return true;
    if (ProcessKeyPreFocus(event, key))
        return true;

    if (event == KeyboardEvent::Down) {
        SceneGraphObject *target = nullptr;
        FocusMovedDirection::Value direction = FocusMovedDirection::None;
        switch (key.Code) {
        case KeyCode::Left:
            target = FindFocusLeft();
            direction = FocusMovedDirection::Left;
            break;
        case KeyCode::Up:
            target = FindFocusUp();
            direction = FocusMovedDirection::Up;
            break;
        case KeyCode::Right:
            target = FindFocusRight();
            direction = FocusMovedDirection::Right;
            break;
        case KeyCode::Down:
            target = FindFocusDown();
            direction = FocusMovedDirection::Down;
            break;
        default:
            break;
        }
        // A target that refuses the focus does not use up the key, which goes on to the ancestor.
        if (target && target->Focus(direction))
            return true;
    }

    SceneGraphObject *ancestor = GetFocusAncestor();
    return ancestor ? ancestor->ProcessKey(event, key) : false;
}

} // namespace tavra
