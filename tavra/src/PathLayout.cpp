/*
 * Places list items in space by writing position, opacity, scale and rotation to their nodes.
 * PositionItem expresses an item's position as a fraction of the viewport, lets event handlers
 * turn it into target values, and then sets each target at once or approaches it through Glide. An
 * approach takes one step per call and calls Invalidate while it is unfinished, so it completes
 * only if the item is positioned again.
 */
#include "tavra/include/PathLayout.h"

#include "tavra/include/IItemGenerator.h"
#include "tavra/include/IListItem.h"
#include "tavra/include/Node.h"

namespace tavra {

using lodrin::fixed;

void *PathLayout::s_pvSwigType = nullptr;

namespace {

// Compared with one step, not with the distance left: at a smoothing factor of 10, a glide ends
// once about 0.1 remains on every axis.
constexpr float kGlideRest = 0.01f;

bool Moving(float step)
{
    return step < -kGlideRest || step > kGlideRest;
}

// A viewport side of zero yields 0 instead of a division by zero.
float Ratio(float value, float size)
{
    return size != 0.0f ? value / size : 0.0f;
}

Vector3 ToFixed(const Vector3F &v)
{
    return Vector3(fixed::FromFloat(v.x), fixed::FromFloat(v.y), fixed::FromFloat(v.z));
}

} // namespace

PathLayout::~PathLayout() = default;

lodrin::SwigScriptObject PathLayout::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

void PathLayout::NotifyPathChanged()
{
    Invalidate();
}

// The handlers' result counts only if they set handled; otherwise the fallback stands. They
// receive pointers to copies, so writing through those cannot change the caller's vectors.
Vector3F PathLayout::FirePath(VectorPathEvent &event, int index, const Vector3F &position, const Vector3F &point,
                              const Vector3F &fallback)
{
    if (!event.HasHandlers())
        return fallback;
    Vector3F result;
    bool handled = false;
    Vector3F p = position, q = point;
    event.invoke(index, &p, &q, out_param<Vector3F>(&result), out_param<bool>(&handled));
    return handled ? result : fallback;
}

Vector3F PathLayout::GetPositionAtPoint(int index, const Vector3F &position, const Vector3F &point)
{
    return FirePath(ExtendGetPositionAtPoint, index, position, point, position);
}

// Same pattern as FirePath, for a single float; without a handled answer the opacity is 100.
float PathLayout::GetOpacityAtPoint(int index, const Vector3F &position, const Vector3F &point)
{
    if (!ExtendGetOpacityAtPoint.HasHandlers())
        return 100.0f;
    float result = 0.0f;
    bool handled = false;
    Vector3F p = position, q = point;
    ExtendGetOpacityAtPoint.invoke(index, &p, &q, out_param<float>(&result), out_param<bool>(&handled));
    return handled ? result : 100.0f;
}

Vector3F PathLayout::GetScaleAtPoint(int index, const Vector3F &position, const Vector3F &point)
{
    return FirePath(ExtendGetScaleAtPoint, index, position, point, Vector3F(1.0f, 1.0f, 1.0f));
}

Vector3F PathLayout::GetRotationAtPoint(int index, const Vector3F &position, const Vector3F &point)
{
    return FirePath(ExtendGetRotationAtPoint, index, position, point, Vector3F());
}

// Handlers write straight into the caller's vectors, which keep their values when no handler is
// attached.
void PathLayout::GetRealizedViewport(Vector3F &origin, Vector3F &region)
{
    if (!ExtendGetRealizedViewport.HasHandlers())
        return;
    bool handled = false;
    ExtendGetRealizedViewport.invoke(out_param<Vector3F>(&origin), out_param<Vector3F>(&region),
                                     out_param<bool>(&handled));
}

void PathLayout::RealizeVisibleItems(int first, int count, const Vector3F &viewport, const Vector3F &offset,
                                     const Vector3F &tile, int rows, int columns)
{
    IItemGenerator *generator = GetGenerator();
    for (int i = first; i < first + count; ++i) {
        bool created = false;
        IListItem *item = generator->RealizeItem(i, &created);
        // Only items the generator reports as new are arranged here; those already realized keep
        // their present state.
        if (created && item)
            ArrangeItem(i, item->GetNode(), viewport, offset, tile, rows, columns, true);
    }
}

// Moves one property by 1/factor of the distance left and returns true while still moving. From 0
// towards 100 with factor 4 it reaches 25, then 43.75. Here which is 0 for position, 1 for scale,
// anything else for rotation. A factor of 0 acts as 1, covering the whole distance in one step.
bool PathLayout::Glide(Node *node, int which, const Vector3F &target, float factor)
{
    Vector3Property &property = which == 0 ? node->GetPosition() : which == 1 ? node->GetScale() : node->GetRotation();
    const Vector3 current = property.GetRef();
    const Vector3F now(current);
    const float f = factor != 0.0f ? factor : 1.0f;
    const Vector3F step((target.x - now.x) / f, (target.y - now.y) / f, (target.z - now.z) / f);
    if (Moving(step.x) || Moving(step.y) || Moving(step.z)) {
        // The step is added to the stored fixed-point value, so only the step goes through the
        // float conversion.
        property.Set(Vector3(current.x + fixed::FromFloat(step.x), current.y + fixed::FromFloat(step.y),
                             current.z + fixed::FromFloat(step.z)));
        Invalidate();
        return true;
    }
    // All three axes are at rest, so the remainder is closed by setting the target itself.
    property.Set(ToFixed(target));
    return false;
}

void PathLayout::PositionItem(int index, Node *node, const Vector3F &viewport, const Vector3F &, const Vector3F &,
                              int, int, const Vector3F &position, bool immediate)
{
    if (!node)
        return;
    // The y axis is flipped: y = -30 in a viewport 120 high becomes 0.25.
    const Vector3F point(Ratio(position.x, viewport.x), -Ratio(position.y, viewport.y), Ratio(position.z, viewport.z));

    const Vector3F target = UsePositionPath ? GetPositionAtPoint(index, position, point) : position;
    // A position path glides even with SmoothPosition off; scale and rotation below glide only
    // under their own flags.
    if ((UsePositionPath || SmoothPosition) && !immediate)
        Glide(node, 0, target, PositionSmoothFactor);
    else
        node->GetPosition().Set(ToFixed(target));

    if (UseOpacityPath) {
        const float opacity = GetOpacityAtPoint(index, position, point);
        FixedProperty &property = node->GetOpacity();
        // Repeats Glide's stepping for a single value. The immediate flag is not consulted, so
        // smoothed opacity also steps on an immediate placement.
        if (SmoothOpacity) {
            const float f = OpacitySmoothFactor != 0.0f ? OpacitySmoothFactor : 1.0f;
            const float step = (opacity - property.GetRef().ToFloat()) / f;
            if (Moving(step)) {
                property.Set(property.GetRef() + fixed::FromFloat(step));
                Invalidate();
            } else {
                property.Set(fixed::FromFloat(opacity));
            }
        } else {
            property.Set(fixed::FromFloat(opacity));
        }
    }
    if (UseScalePath) {
        const Vector3F scale = GetScaleAtPoint(index, position, point);
        if (SmoothScale && !immediate)
            Glide(node, 1, scale, ScaleSmoothFactor);
        else
            node->GetScale().Set(ToFixed(scale));
    }
    if (UseRotationPath) {
        const Vector3F rotation = GetRotationAtPoint(index, position, point);
        if (SmoothRotation && !immediate)
            Glide(node, 2, rotation, RotationSmoothFactor);
        else
            node->GetRotation().Set(ToFixed(rotation));
    }
    // Raised after the properties are written. Handlers get the layout position and its fraction,
    // not the target a path handler returned.
    if (OnItemArranged.HasHandlers()) {
        Vector3F p = position, q = point;
        OnItemArranged.invoke(index, node, &p, &q);
    }
}

} // namespace tavra
