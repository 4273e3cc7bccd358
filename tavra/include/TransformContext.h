#pragma once
// One level of the state a subtree inherits during an update pass: the world
// transform, render opacity and visibility of the nearest node above, and whether
// anything above changed this pass. It lives on the stack of the update call that
// made it; the pointers refer to the owner's members.
#include "foundation/Fixed.h"
#include "tavra/include/Matrix4.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class TAVRA_API TransformContext {
public:
    // A level that passes nothing on (the root, or a plain asset's level).
    TransformContext() = default;

    // A node's level. The caller has just set `opacity` to "Opacity" (percent) and
    // `visible` to "Visible"; both are turned into the effective values here:
    // opacity as a fraction multiplied down, visible and-ed with the parent's.
    // The world transform is recomputed only when the node or a level above changed.
    TransformContext(TransformContext *parent, const Matrix4 &local, Matrix4 &world, lodrin::fixed &opacity,
                     bool &visible, bool dirty);

    // A level that draws with its parent's opacity (masks): changed comes from the
    // parent alone; without a parent the world is always the local transform.
    TransformContext(TransformContext *parent, const Matrix4 &local, Matrix4 &world, bool &visible);

    // A camera's level: opacity and visibility chain as for a node, but when
    // `changed` is set the world is view x local, whatever lies above.
    TransformContext(TransformContext *parent, const Matrix4 &view, const Matrix4 &local, Matrix4 &world,
                     lodrin::fixed &opacity, bool &visible, bool changed);

    TransformContext(const TransformContext &) = default;
    TransformContext &operator=(const TransformContext &) = default;

    // Percent (16.16) to a fraction: (value << 16) / (100 << 16), in 64 bits.
    static lodrin::fixed PercentToFraction(lodrin::fixed percent);

    TransformContext *Parent = nullptr;
    // Null when no node above has a world transform.
    Matrix4 *World = nullptr;
    lodrin::fixed *RenderOpacity = nullptr;
    bool Visible = true;
    bool Changed = false;
};

} // namespace tavra
