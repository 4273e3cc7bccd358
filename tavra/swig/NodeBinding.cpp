// Script class "Node": the transform properties, child order and lists, focus
// neighbours, the timelines below, and the ten input events.
#include "foundation/SwigBinding.h"
#include "tavra/include/FixedProperty.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/Node.h"
#include "tavra/include/Vector3Property.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::FixedProperty;
using tavra::Node;
using tavra::SceneGraphObject;
using tavra::Vector3Property;

// Writing a transform attribute copies the given property's value into the node's
// own (notified only on change). Nil is no property to copy from.
template <class P, P &(Node::*Get)()>
int SetProperty(lua_State *L)
{
    // Get is a template argument, so each transform attribute gets its own plain function with no
    // state to look up at run time. The five setters in the table differ only in the property
    // class and the getter they name.
    return Guard(L, [L]() -> int {
        Node *node = ObjectArg<Node>(L, 1);
        P *value = ObjectArg<P>(L, 2);
        // The value is tested before the node, so a nil value raises an error for argument 2 even
        // when there is no node to write to.
        if (!value)
            RaiseInvalidArgument(L, 2);
        // The getter returns a reference, so this runs P's own assignment on the property inside
        // the node; the property object stays the same one, and handles to it stay valid. A null
        // node takes no write and raises nothing.
        if (node)
            (node->*Get)() = *value;
        return 0;
    });
}

// The clip whose display list holds the node, as its own class (a list row's
// clip, whose default focus a script names); nil outside a clip.
int GetClip(lua_State *L)
{
    return ReadGuard(L, [L]() -> int {
        Node *node = SelfArg<Node>(L);
        // A null node ends up as a null clip, so it gives the script the same nil as a node
        // outside a clip.
        tavra::MovieClip *clip = node ? node->GetMovieClip() : nullptr;
        // The clip pushes its own script object instead of going through PushResult with a
        // declared type, which is how the script receives it as its own class.
        if (!clip)
            lua_pushnil(L);
        else
            clip->GetScriptObject().Push(L);
        // Both branches leave exactly one value on the stack, so the count holds for nil too.
        return 1;
    });
}

// Where the node's corner was drawn at the last update, in the scene's units
// with y growing downwards (a list's scrolling and every parent's place taken
// in): two numbers.
int GetWorldCorner(lua_State *L)
{
    return ReadGuard(L, [L]() -> int {
        Node *node = SelfArg<Node>(L);
        // Unlike GetClip, which answers nil, a null node is an error here, because there is no
        // corner to report and the transform is read through the pointer below.
        if (!node)
            RaiseInvalidArgument(L, 1);
        // The translation sits in column 3 of the matrix: row 0 holds x and row 1 holds y. The
        // matrix is only read through a reference, and nothing here recomputes it, so a node moved
        // since the last update still reports its earlier place.
        const tavra::Matrix4 &world = node->GetWorldTransform();
        platform::script::PushFixed(L, world.Get(0, 3).Raw());
        // The matrix has y growing upwards, so the sign is turned for the script: a stored y of
        // -40 is pushed as 40. The negation is done on the fixed value before its raw bits are
        // taken.
        platform::script::PushFixed(L, (-world.Get(1, 3)).Raw());
        // The count must match the two pushes above; x was pushed first, so a script receives x,
        // then y.
        return 2;
    });
}

// The transform attributes pair a getter that hands out the node's property with a SetProperty
// instance for the same getter; the two must name the same member, or a write would land in
// another property. The focus entries use ordinary setters and are published both as methods and
// as attributes. The events and Nodes have null setters, so a script works with what the getter
// returns and cannot put something else in its place.
const ClassBinding<Node>
    s_node(tavra::swig::EngineModule(),
           {
               .name = "Node",
               .pretty = "tavra::Node *",
               .constructor = Constructor<Node>,
               .destructor = DeleteObject<Node>,
               .methods =
                   {
                       {"GetLuaNodes", Query<&Node::GetLuaNodes>},
                       {"Tap", Method<&Node::Tap>},
                       {"GetClip", &GetClip},
                       {"GetWorldCorner", &GetWorldCorner},
                       {"GetFocusable", Method<&Node::GetFocusable>},
                       {"SetFocusable", Method<&Node::SetFocusable>},
                       {"GetFocusUpName", Method<&Node::GetFocusUpName>},
                       {"SetFocusUpName", Method<&Node::SetFocusUpName>},
                       {"GetFocusDownName", Method<&Node::GetFocusDownName>},
                       {"SetFocusDownName", Method<&Node::SetFocusDownName>},
                       {"GetFocusLeftName", Method<&Node::GetFocusLeftName>},
                       {"SetFocusLeftName", Method<&Node::SetFocusLeftName>},
                       {"GetFocusRightName", Method<&Node::GetFocusRightName>},
                       {"SetFocusRightName", Method<&Node::SetFocusRightName>},
                       {"PlayAll", Method<&Node::PlayAll>},
                       {"StopAll", Method<&Node::StopAll>},
                       {"SetFrameAll", Method<&Node::SetFrameAll>},
                       {"MoveAssetToEnd", Method<&Node::MoveAssetToEnd>},
                       {"MoveAssetToBeginning", Method<&Node::MoveAssetToBeginning>},
                   },
               .attributes =
                   {
                       {"Position", Method<&Node::GetPosition>, &SetProperty<Vector3Property, &Node::GetPosition>},
                       {"Rotation", Method<&Node::GetRotation>, &SetProperty<Vector3Property, &Node::GetRotation>},
                       {"Scale", Method<&Node::GetScale>, &SetProperty<Vector3Property, &Node::GetScale>},
                       {"Center", Method<&Node::GetCenter>, &SetProperty<Vector3Property, &Node::GetCenter>},
                       {"Opacity", Method<&Node::GetOpacity>, &SetProperty<FixedProperty, &Node::GetOpacity>},
                       {"Nodes", Method<&Node::GetLuaNodes>, nullptr},
                       {"Focusable", Method<&Node::GetFocusable>, Method<&Node::SetFocusable>},
                       {"FocusUpName", Method<&Node::GetFocusUpName>, Method<&Node::SetFocusUpName>},
                       {"FocusDownName", Method<&Node::GetFocusDownName>, Method<&Node::SetFocusDownName>},
                       {"FocusLeftName", Method<&Node::GetFocusLeftName>, Method<&Node::SetFocusLeftName>},
                       {"FocusRightName", Method<&Node::GetFocusRightName>, Method<&Node::SetFocusRightName>},
                       {"onMouseDown", Method<&Node::GetOnMouseDown>, nullptr},
                       {"onMouseMove", Method<&Node::GetOnMouseMove>, nullptr},
                       {"onMouseUp", Method<&Node::GetOnMouseUp>, nullptr},
                       {"onPress", Method<&Node::GetOnPress>, nullptr},
                       {"onRelease", Method<&Node::GetOnRelease>, nullptr},
                       {"onReleaseOutside", Method<&Node::GetOnReleaseOutside>, nullptr},
                       {"onRollOver", Method<&Node::GetOnRollOver>, nullptr},
                       {"onRollOut", Method<&Node::GetOnRollOut>, nullptr},
                       {"onKeyDown", Method<&Node::GetOnKeyDown>, nullptr},
                       {"onKeyUp", Method<&Node::GetOnKeyUp>, nullptr},
                   },
               .bases = {Base<Node, SceneGraphObject>("tavra::SceneGraphObject *")},
               .scriptType = &Node::s_pvSwigType,
           });

} // namespace
