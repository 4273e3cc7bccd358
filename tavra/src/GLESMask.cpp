/*
 * Clips a subtree to a rectangle with the GL scissor test. Update puts the mask into the display
 * list twice, before and after its children, and Render uses m_open to tell the two visits apart:
 * the first opens the box, the second closes it. Nested masks share the scissor stack in the
 * render context, whose top is the box in force.
 */
#include "tavra/include/GLESMask.h"

#include "tavra/include/DisplayList.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/TransformContext.h"
#include "tavra/include/UpdateContext.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tavra {

namespace {

int32_t Clamp32(int64_t value)
{
    // Saturates instead of wrapping, so a far-off box stays on its own side of the surface.
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

GLESMask::GLESMask()
{
    SetTypeName(GetType());
    AddType(GetType());
    m_rectangle.SetAnimatable(false);
    GetPropertyList()->Add(NameHash(u"Rectangle"), &m_rectangle);
}

GLESMask::~GLESMask() = default;

void GLESMask::Update(UpdateContext &context)
{
    MovieClip *clip = GetMovieClip();
    if (!clip)
        return;
    const int frame = clip->GetCurrentFrame();
    if (!GetPropertyList()->Update(context, frame))
        return;

    const int64_t in = GetInFrame();
    // The window is half open: an in frame of 10 with a duration of 5 covers frames 10 to 14.
    if (frame < in || frame >= in + GetDuration()) {
        if (IsLoaded()) {
            OnUnload();
            SetLoaded(false);
        }
        return;
    }

    TransformContext *parent = context.Transform;
    bool visible = GetVisible();
    TransformContext level(parent, Matrix4::Identity(), m_world, visible);
    // The local transform is the identity, so the world is the parent's. It is
    // taken every pass: a mask moved under an unchanged parent must not keep
    // the world of its old place, and its subtree must hear of the move.
    const Matrix4 &above = parent && parent->World ? *parent->World : Matrix4::Identity();
    if (!(m_world == above)) {
        m_world = above;
        level.Changed = true;
    }
    SetEffectiveVisibility(visible);

    {
        TransformScope scope(context, level);
        if (context.DisplayList)
            context.DisplayList->Add(this);
        if (!IsLoaded()) {
            OnLoad();
            SetLoaded(true);
        }
        if (onUpdate.HasHandlers())
            onUpdate.invoke(GetScriptObject());
        UpdateChildren(context);
    }
    // The closing entry must follow everything the children added, or part of the subtree would be
    // drawn unclipped.
    if (context.DisplayList)
        context.DisplayList->Add(this);
    // The next Render must be the opening one, even if the previous pair was left half done.
    m_open = false;
}

// Converts a rectangle whose y counts down into GL's box, whose origin is the bottom left. With
// surface height 640, ty -100, rectangle y 20 and height 50, the bottom edge is 640 - 100 - 20 -
// 50 = 470. Sums are taken in 64 bits so that extreme coordinates cannot overflow.
Rect GLESMask::ComputeScissorBox(int32_t tx, int32_t ty, const Rect &rectangle, int32_t surfaceHeight,
                                 const Rect *enclosing)
{
    // A negative extent is no box at all; GL would reject it and leave the
    // previous box in force, drawing the subtree unclipped.
    const int64_t width = std::max<int32_t>(rectangle.width, 0);
    const int64_t height = std::max<int32_t>(rectangle.height, 0);
    int64_t x = int64_t(tx) + rectangle.x;
    int64_t y = int64_t(surfaceHeight) + ty - rectangle.y - height;
    if (!enclosing)
        return Rect(Clamp32(x), Clamp32(y), Clamp32(width), Clamp32(height));

    const Rect &t = *enclosing;
    // Disjoint boxes give an empty one, which clips everything; subtracting their edges would give
    // a negative extent.
    if (t.x > x + width || int64_t(t.x) + t.width < x || t.y > y + height || int64_t(t.y) + t.height < y)
        return Rect(Clamp32(x), Clamp32(y), 0, 0);
    const int64_t left = std::max<int64_t>(x, t.x);
    const int64_t bottom = std::max<int64_t>(y, t.y);
    const int64_t right = std::min<int64_t>(x + width, int64_t(t.x) + t.width);
    const int64_t top = std::min<int64_t>(y + height, int64_t(t.y) + t.height);
    return Rect(Clamp32(left), Clamp32(bottom), Clamp32(right - left), Clamp32(top - bottom));
}

void GLESMask::Render(RenderContext *context)
{
    if (!context)
        return;
    if (m_open)
        Close(context);
    else
        Open(context);
}

void GLESMask::Open(RenderContext *context)
{
    // The whole-pixel parts, rounded toward minus infinity.
    const int32_t tx = m_world.m[3].Raw() >> 16;
    const int32_t ty = m_world.m[7].Raw() >> 16;
    const Rect box = ComputeScissorBox(tx, ty, m_rectangle.GetRef(), context->GetHeight(), context->GetScissorTop());
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
    // The pushed box is already cut to the enclosing one, so a nested mask need only look at the
    // top.
    context->PushScissor(box);
    m_open = true;
}

void GLESMask::Close(RenderContext *context)
{
    // Its own box has to go first, so that the top is the enclosing mask's box.
    context->PopScissor();
    if (const Rect *top = context->GetScissorTop())
        glScissor(top->x, top->y, top->width, top->height);
    else
        glDisable(GL_SCISSOR_TEST);
    m_open = false;
}

} // namespace tavra
