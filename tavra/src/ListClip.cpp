/*
 * Confines what a list draws to its viewport, in two ways. Close turns the viewport into a box in
 * device coordinates, removes sprites and texts wholly outside it from the display list, and adds
 * the view after the items. Render works in pairs of calls: the first sets a GL scissor from that
 * box, the second restores the enclosing one. Begin resets the pairing, so it has to come before
 * the first Render.
 */
#include "tavra/include/ListClip.h"

#include "tavra/include/Component.h"
#include "tavra/include/DisplayList.h"
#include "tavra/include/GLESBaseCamera.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/GLESText.h"
#include "tavra/include/Matrix4.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/Node.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/src/DeviceBox.h"
#include "tavra/src/DrawnTypes.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tavra {

namespace {

// Components inside components: deeper than this is left as it is.
constexpr int kMaxDepth = 32;

int32_t Clamp32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t Round(double value)
{
    // NaN or infinity becomes 0, and the clamp keeps llround within its range; Clamp32 then
    // narrows, so 3e9 comes out as 2147483647.
    if (!std::isfinite(value))
        return 0;
    return Clamp32(std::llround(std::clamp(value, -4.0e9, 4.0e9)));
}

} // namespace

void ListClip::Begin() noexcept
{
    m_open = false;
    m_pushed = false;
}

void ListClip::Close(UpdateContext &context, Node &view, const Vector3 &viewport, std::size_t firstItemEntry)
{
    // Stays false without a GLES camera or with an empty viewport; then nothing is culled and
    // Render sets no scissor.
    m_active = false;
    m_culled = 0;
    auto *camera = dynamic_cast<GLESBaseCamera *>(context.Camera);
    if (camera && viewport.x > lodrin::fixed() && viewport.y > lodrin::fixed()) {
        // The camera brings its projection up to date after its subtree; this frame's is wanted now.
        camera->UpdateProjection();
        camera->GetRenderProjectionMatrix(m_projection);
        m_viewport = camera->GetViewportPixels();
        const Vector3 corners[4] = {Vector3(), Vector3(lodrin::fixed(), -viewport.y, lodrin::fixed()),
                                    Vector3(viewport.x, lodrin::fixed(), lodrin::fixed()),
                                    Vector3(viewport.x, -viewport.y, lodrin::fixed())};
        Box box;
        if (DeviceBox(view.GetWorldTransform(), m_projection, corners, box)) {
            m_box[0] = box.left;
            m_box[1] = box.bottom;
            m_box[2] = box.right;
            m_box[3] = box.top;
            m_active = true;
        }
    }
    if (!context.DisplayList)
        return;
    if (m_active)
        Cull(*context.DisplayList, firstItemEntry, context.DisplayList->GetCount(), 0);
    // Added even when the clip is inactive, and after the culling, so that the entry lies behind
    // the items that remain.
    context.DisplayList->Add(&view);
}

void ListClip::Cull(DisplayList &list, std::size_t first, std::size_t end, int depth)
{
    if (depth > kMaxDepth)
        return;
    // Below another camera, bounds are in that camera's space: leave those alone.
    for (std::size_t i = first; i < end && i < list.GetCount(); ++i) {
        // One camera in the range calls off the culling of this whole list, though not of the
        // lists around it.
        if (list[i]->GetTypeList().TypeOf(drawntypes::kCamera))
            return;
    }
    const std::size_t removed = list.RemoveIf(first, end, [this, depth](Node *node) {
        const TypeList &types = node->GetTypeList();
        const uint32_t type = types.GetCurrentType();
        if (type == drawntypes::kSprite || type == drawntypes::kText) {
            Vector3 corners[4];
            node->GetBounds(corners);
            Box box;
            if (!DeviceBox(node->GetWorldTransform(), m_projection, corners, box))
                return false;
            // An item that only touches an edge counts as outside, since the overlap has no area.
            return box.right <= m_box[0] || box.left >= m_box[2] || box.top <= m_box[1] || box.bottom >= m_box[3];
        }
        // The component itself stays; its clip's own list is culled in place, and the nested call
        // adds its removals to m_culled itself.
        if (types.TypeOf(drawntypes::kComponent)) {
            if (MovieClip *clip = static_cast<Component *>(node)->GetComponentClip()) {
                DisplayList &inner = *clip->GetDisplayList();
                Cull(inner, 0, inner.GetCount(), depth + 1);
            }
        }
        return false;
    });
    m_culled += removed;
}

void ListClip::Render(RenderContext *context)
{
    if (!context)
        return;
    // m_open tells the closing call from the opening one, and m_pushed whether the opening call
    // left a scissor on the stack to take off.
    if (m_open) {
        m_open = false;
        if (!m_pushed)
            return;
        m_pushed = false;
        context->PopScissor();
        if (const Rect *top = context->GetScissorTop())
            glScissor(top->x, top->y, top->width, top->height);
        else
            glDisable(GL_SCISSOR_TEST);
        return;
    }
    m_open = true;
    if (!m_active)
        return;
    // The camera's GL viewport, as its own render sets it on this surface.
    const double vx = m_viewport.x;
    // GL counts rows from the bottom: with y 0, height 400 and a surface 600 high, vy is 200 and
    // the viewport fills the top 400 rows.
    const double vy = double(m_viewport.y) - m_viewport.height + context->GetHeight();
    const double vw = m_viewport.width, vh = m_viewport.height;
    // Device coordinates run from -1 to 1: -0.5 in a viewport 800 wide at x 0 gives (-0.5 + 1) *
    // 0.5 * 800 = 200.
    int64_t left = Round(vx + (double(m_box[0]) + 1.0) * 0.5 * vw);
    int64_t bottom = Round(vy + (double(m_box[1]) + 1.0) * 0.5 * vh);
    int64_t right = Round(vx + (double(m_box[2]) + 1.0) * 0.5 * vw);
    int64_t top = Round(vy + (double(m_box[3]) + 1.0) * 0.5 * vh);
    if (const Rect *enclosing = context->GetScissorTop()) {
        left = std::max<int64_t>(left, enclosing->x);
        bottom = std::max<int64_t>(bottom, enclosing->y);
        right = std::min<int64_t>(right, int64_t(enclosing->x) + enclosing->width);
        top = std::min<int64_t>(top, int64_t(enclosing->y) + enclosing->height);
    }
    // Boxes that don't meet would give a negative size, which glScissor rejects while keeping the
    // old rectangle; a zero size draws nothing.
    m_scissor = Rect(Clamp32(left), Clamp32(bottom), Clamp32(std::max<int64_t>(right - left, 0)),
                     Clamp32(std::max<int64_t>(top - bottom, 0)));
    glEnable(GL_SCISSOR_TEST);
    glScissor(m_scissor.x, m_scissor.y, m_scissor.width, m_scissor.height);
    context->PushScissor(m_scissor);
    m_pushed = true;
}

} // namespace tavra
