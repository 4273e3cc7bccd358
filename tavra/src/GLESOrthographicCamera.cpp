#include "tavra/include/GLESOrthographicCamera.h"

#include "tavra/include/RectF.h"

namespace tavra {

using lodrin::fixed;

void *GLESOrthographicCamera::s_pvSwigType = nullptr;

GLESOrthographicCamera::GLESOrthographicCamera()
{
    SetTypeName(u"2D Camera");
    AddType(u"2D Camera");
}

GLESOrthographicCamera::~GLESOrthographicCamera() = default;

lodrin::SwigScriptObject GLESOrthographicCamera::CreateScriptObject() { return {s_pvSwigType, this, 0}; }

void GLESOrthographicCamera::UpdateProjection()
{
    if (!m_projectionDirty)
        return;
    const fixed l = m_viewLeft.GetRef(), r = m_viewRight.GetRef();
    const fixed t = m_viewTop.GetRef(), b = m_viewBottom.GetRef();
    const fixed n = m_clippingStart.GetRef(), f = m_clippingEnd.GetRef();
    const fixed two = fixed::FromInt(2);

    m_projection = Matrix4::Zero();
    m_projection.m[0] = two / (r - l);
    m_projection.m[5] = two / (t - b);
    m_projection.m[10] = -(two / (f - n));
    m_projection.m[3] = -((r + l) / (r - l));
    m_projection.m[7] = -((t + b) / (t - b));
    m_projection.m[11] = -((f + n) / (f - n));
    m_projection.m[15] = fixed::One();
    m_projectionDirty = false;
}

void GLESOrthographicCamera::UpdateView() { m_viewDirty = false; }

void GLESOrthographicCamera::GetRenderProjection(float out[16]) const
{
    const double l = m_viewLeft.GetRef().Raw(), r = m_viewRight.GetRef().Raw();
    const double t = m_viewTop.GetRef().Raw(), b = m_viewBottom.GetRef().Raw();
    const double n = m_clippingStart.GetRef().Raw(), f = m_clippingEnd.GetRef().Raw();
    if (r == l || t == b || f == n) {
        GLESBaseCamera::GetRenderProjection(out);  // as degenerate as the 16.16 matrix
        return;
    }
    // Column-major; the raw values' common 65536 cancels in every quotient.
    for (int i = 0; i < 16; ++i)
        out[i] = 0.0f;
    out[0] = float(2.0 * 65536.0 / (r - l));
    out[5] = float(2.0 * 65536.0 / (t - b));
    out[10] = float(-2.0 * 65536.0 / (f - n));
    out[12] = float(-(r + l) / (r - l));
    out[13] = float(-(t + b) / (t - b));
    out[14] = float(-(f + n) / (f - n));
    out[15] = 1.0f;
}

std::pair<fixed, fixed> GLESOrthographicCamera::ScreenToWorld(const Point &point)
{
    // The inverse of what Render sets up: the viewport's left edge is at screen x
    // = viewport x and its top edge at screen y = -viewport y (Render places the
    // GL viewport at surface height + viewport y - viewport height), and the view
    // rectangle is stretched over the viewport's whole pixels.
    const Rect viewport = GetViewportPixels();
    const fixed l = m_viewLeft.GetRef(), r = m_viewRight.GetRef();
    const fixed t = m_viewTop.GetRef(), b = m_viewBottom.GetRef();
    const int64_t dx = int64_t(point.x) - viewport.x;
    const int64_t dy = int64_t(point.y) + viewport.y;
    fixed x = l;
    fixed y = t;
    if (viewport.width > 0)
        x = l + fixed::FromRaw(fixed::Saturate(dx * (r - l).Raw() / viewport.width));
    if (viewport.height > 0)
        y = t + fixed::FromRaw(fixed::Saturate(dy * (b - t).Raw() / viewport.height));
    return {x, y};
}

bool GLESOrthographicCamera::HitTest(const Point &point, Node *node, fixed *u, fixed *v)
{
    if (!node)
        return false;
    // Nothing is drawn outside the viewport, so nothing there can be hit.
    const Rect viewport = GetViewportPixels();
    const int64_t px = point.x, py = int64_t(point.y) + viewport.y;
    if (px < viewport.x || px >= int64_t(viewport.x) + viewport.width || py < 0 || py >= viewport.height)
        return false;

    const auto [sx, sy] = ScreenToWorld(point);
    Matrix4 inverse;
    if (!Matrix4::TryInverse(node->GetWorldTransform(), inverse))
        return false;
    const Vector3 local = Matrix4::TransformPoint(inverse, Vector3(sx, sy, fixed()));

    RectF bounds;
    node->GetBounds(bounds);
    const fixed x = bounds.x, y = bounds.y, w = bounds.width, h = bounds.height;
    if (!(x < local.x && local.x < x + w && y + h < local.y && local.y < y))
        return false;
    if (u && v) {
        *u = (local.x - x) / w;
        *v = (local.y - y) / h;
    }
    return true;
}

} // namespace tavra
