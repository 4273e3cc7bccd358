/*
 * Folds a parent's world matrix, opacity and visibility into a child's, in the caller's own
 * variables. A context keeps pointers to the world and opacity it was given, and child contexts
 * read through them, so those variables must outlive the children. With a parent, world is
 * rewritten only when a change is reported; otherwise it must still hold the earlier result.
 */
#include "tavra/include/TransformContext.h"

#include <cstdint>

namespace tavra {

using lodrin::fixed;

namespace {

// world = parent world x local, or local when nothing above has a world.
void Compose(Matrix4 &world, const Matrix4 *parentWorld, const Matrix4 &local)
{
    world = local;
    if (parentWorld)
        world.Multiply(*parentWorld);
}

} // namespace

fixed TransformContext::PercentToFraction(fixed percent)
{
    // 50 percent is raw 3276800; shifted in 64 bits and divided by 6553600 it becomes 32768, or
    // 0.5.
    constexpr int64_t hundred = int64_t(100) << 16;
    return fixed::FromRaw(fixed::Saturate((int64_t(percent.Raw()) << 16) / hundred));
}

TransformContext::TransformContext(TransformContext *parent, const Matrix4 &local, Matrix4 &world, fixed &opacity,
                                   bool &visible, bool dirty)
    : Parent(parent), World(&world), RenderOpacity(&opacity)
{
    const fixed own = PercentToFraction(opacity);
    if (!parent) {
        Changed = dirty;
        if (Changed)
            world = local;
        opacity = own;
        Visible = visible;
        return;
    }
    Changed = parent->Changed || dirty;
    if (Changed)
        Compose(world, parent->World, local);
    // The percentage is overwritten with the combined fraction, so the caller must supply it
    // afresh each time: 50 under a parent at 0.5 leaves 0.25.
    opacity = parent->RenderOpacity ? own * *parent->RenderOpacity : own;
    visible = parent->Visible && visible;
    Visible = visible;
}

TransformContext::TransformContext(TransformContext *parent, const Matrix4 &local, Matrix4 &world, bool &visible)
    : Parent(parent), World(&world)
{
    if (!parent) {
        world = local;
        Visible = visible;
        return;
    }
    Changed = parent->Changed;
    if (Changed)
        Compose(world, parent->World, local);
    RenderOpacity = parent->RenderOpacity;
    visible = parent->Visible && visible;
    Visible = visible;
}

TransformContext::TransformContext(TransformContext *parent, const Matrix4 &view, const Matrix4 &local,
                                   Matrix4 &world, fixed &opacity, bool &visible, bool changed)
    : Parent(parent), World(&world), RenderOpacity(&opacity), Changed(changed)
{
    // The view stands in for the parent's world here; the parent supplies only opacity and
    // visibility.
    if (changed)
        Compose(world, &view, local);
    const fixed own = PercentToFraction(opacity);
    if (!parent) {
        opacity = own;
        Visible = visible;
        return;
    }
    opacity = parent->RenderOpacity ? own * *parent->RenderOpacity : own;
    visible = parent->Visible && visible;
    Visible = visible;
}

} // namespace tavra
