#pragma once
// One level of the state a subtree inherits during an update pass. It lives on
// the stack of the update call that made it. (Only the fields for now: the node
// derivations of transform, opacity and visibility come with the node.)
#include "foundation/Fixed.h"
#include "tavra/include/Matrix4.h"

namespace tavra {

class TransformContext {
public:
    TransformContext *Parent = nullptr;
    // Null when no node above has a world transform.
    Matrix4 *World = nullptr;
    lodrin::fixed *RenderOpacity = nullptr;
    bool Visible = true;
    bool Changed = false;
};

} // namespace tavra
