// Script class "Node": the ten input events, reordering children and the focus
// neighbours. Nodes are made as their concrete classes (Group, sprites, ...).
#include "foundation/SwigBinding.h"
#include "tavra/include/Node.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Node;
using tavra::SceneGraphObject;

const ClassBinding<Node> s_node(tavra::swig::EngineModule(), {
    .name = "Node",
    .pretty = "tavra::Node *",
    .constructor = nullptr,
    .destructor = DeleteObject<Node>,
    .methods = {
        {"MoveAssetToEnd", Method<&Node::MoveAssetToEnd>},
        {"MoveAssetToBeginning", Method<&Node::MoveAssetToBeginning>},
        {"PlayAll", Method<&Node::PlayAll>},
        {"StopAll", Method<&Node::StopAll>},
        {"SetFrameAll", Method<&Node::SetFrameAll>},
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
    },
    .attributes = {
        {"onPress", Method<&Node::GetOnPress>, nullptr},
        {"onRelease", Method<&Node::GetOnRelease>, nullptr},
        {"onReleaseOutside", Method<&Node::GetOnReleaseOutside>, nullptr},
        {"onRollOver", Method<&Node::GetOnRollOver>, nullptr},
        {"onRollOut", Method<&Node::GetOnRollOut>, nullptr},
        {"onKeyDown", Method<&Node::GetOnKeyDown>, nullptr},
        {"onKeyUp", Method<&Node::GetOnKeyUp>, nullptr},
        {"onMouseDown", Method<&Node::GetOnMouseDown>, nullptr},
        {"onMouseMove", Method<&Node::GetOnMouseMove>, nullptr},
        {"onMouseUp", Method<&Node::GetOnMouseUp>, nullptr},
    },
    .bases = {Base<Node, SceneGraphObject>("tavra::SceneGraphObject *")},
    .scriptType = &Node::s_pvSwigType,
});

} // namespace
