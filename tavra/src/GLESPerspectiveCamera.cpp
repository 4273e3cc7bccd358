/*
 * Camera with a perspective projection and a look-at view, both rebuilt only when marked dirty.
 * Property handlers connected in OnLoad set the flags, and the base camera's Update calls
 * UpdateView before the children and UpdateProjection after them. Hit testing goes the other way:
 * a screen point is unprojected onto the near and far planes, and the ray between them is tested
 * against the two triangles of a node's quad.
 */
#include "tavra/include/GLESPerspectiveCamera.h"

#include "tavra/include/NameHash.h"
#include "tavra/include/RectF.h"

namespace tavra {

using lodrin::fixed;

void *GLESPerspectiveCamera::s_pvSwigType = nullptr;

namespace {

// Degrees to radians in 16.16.
constexpr fixed kDegreesToRadians = fixed::FromRaw(1144);

// Floats for the triangle test, whose products outgrow 16.16: a 200 by 200 quad hit head-on has a
// determinant of magnitude 40000, past the limit of 32768.
struct Vec3f {
    float x, y, z;
};

Vec3f ToFloat(const Vector3 &v) { return {v.x.ToFloat(), v.y.ToFloat(), v.z.ToFloat()}; }
Vec3f Sub(const Vec3f &a, const Vec3f &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3f Cross(const Vec3f &a, const Vec3f &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Vec3f &a, const Vec3f &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

GLESPerspectiveCamera::GLESPerspectiveCamera()
    : m_cameraPosition(Vector3(fixed(), fixed(), -fixed::One())), m_lookAtPosition(Vector3()),
      m_upVector(Vector3(fixed(), fixed::One(), fixed())), m_viewingAngle(fixed::FromInt(45))
{
    SetTypeName(u"3D Camera");
    AddType(u"GLESPerspectiveCamera");
    // 0.1 as the float converts, by truncation.
    m_clippingStart = fixed::FromFloat(0.1f);
    // These replace the base camera's range of -1 to 1; a perspective near plane has to lie in
    // front of the eye.
    m_clippingEnd = fixed::FromInt(100);

    m_cameraPosition.SetAnimatable(true);
    m_lookAtPosition.SetAnimatable(true);
    m_upVector.SetAnimatable(true);
    m_viewingAngle.SetAnimatable(true);
    PropertyList *properties = GetPropertyList();
    properties->Add(NameHash(u"Camera Position"), &m_cameraPosition);
    properties->Add(NameHash(u"Look At Position"), &m_lookAtPosition);
    properties->Add(NameHash(u"Up Vector"), &m_upVector);
    properties->Add(NameHash(u"Viewing Angle"), &m_viewingAngle);
}

GLESPerspectiveCamera::~GLESPerspectiveCamera() = default;

lodrin::SwigScriptObject GLESPerspectiveCamera::CreateScriptObject() { return {s_pvSwigType, this, 0}; }

void GLESPerspectiveCamera::OnLoad()
{
    // The base marks both matrices dirty, so the first update builds them although no handler has
    // fired yet.
    GLESBaseCamera::OnLoad();
    m_cameraPosition.OnValueChanged.Connect(this, &GLESPerspectiveCamera::OnViewValueChanged);
    m_lookAtPosition.OnValueChanged.Connect(this, &GLESPerspectiveCamera::OnViewValueChanged);
    m_upVector.OnValueChanged.Connect(this, &GLESPerspectiveCamera::OnViewValueChanged);
    // The angle enters only the projection, so changing it leaves the view and the node transforms
    // below it alone.
    m_viewingAngle.OnValueChanged.Connect(this, &GLESPerspectiveCamera::OnAngleChanged);
}

// Disconnects exactly what OnLoad connected; a handler added there needs its counterpart here.
void GLESPerspectiveCamera::OnUnload()
{
    m_cameraPosition.OnValueChanged.Disconnect(this, &GLESPerspectiveCamera::OnViewValueChanged);
    m_lookAtPosition.OnValueChanged.Disconnect(this, &GLESPerspectiveCamera::OnViewValueChanged);
    m_upVector.OnValueChanged.Disconnect(this, &GLESPerspectiveCamera::OnViewValueChanged);
    m_viewingAngle.OnValueChanged.Disconnect(this, &GLESPerspectiveCamera::OnAngleChanged);
    GLESBaseCamera::OnUnload();
}

void GLESPerspectiveCamera::OnViewValueChanged(const Vector3 &) { MarkViewDirty(); }
void GLESPerspectiveCamera::OnAngleChanged(const fixed &) { MarkProjectionDirty(); }

void GLESPerspectiveCamera::UpdateProjection()
{
    if (!m_projectionDirty)
        return;
    const fixed n = m_clippingStart.GetRef(), f = m_clippingEnd.GetRef();
    // Right minus left over bottom minus top: negative for the usual y-up view.
    const fixed aspect = (m_viewRight.GetRef() - m_viewLeft.GetRef()) / (m_viewBottom.GetRef() - m_viewTop.GetRef());
    // The angle runs from the view axis to the top edge, so the default 45 degrees opens 90 in
    // all. With near 0.1, top is about 0.1; the default 480 by -640 view has aspect -0.75, so
    // right is about -0.075 and m[0] about -1.33.
    const fixed top = n * fixed::Tan(m_viewingAngle.GetRef() * kDegreesToRadians);
    const fixed bottom = -top;
    const fixed right = top * aspect;
    const fixed left = -right;
    const fixed twoN = n + n;

    m_projection.m[0] = twoN / (right - left);
    m_projection.m[5] = twoN / (top - bottom);
    m_projection.m[10] = -((f + n) / (f - n));
    m_projection.m[11] = -((fixed::FromInt(2) * f * n) / (f - n));
    // Puts -z into w, so the later division by w shrinks things with distance.
    m_projection.m[14] = -fixed::One();
    m_projection.m[2] = fixed();
    m_projection.m[6] = fixed();
    // w must be -z alone, so no constant may remain in its row.
    m_projection.m[15] = fixed();
    m_projectionDirty = false;
}

// Fills the rows of the rotation with the camera's side, up and backward axes. The target must
// differ from the eye and the up vector must not be parallel to the line of sight, or there is no
// side direction to derive.
void GLESPerspectiveCamera::UpdateView()
{
    if (!m_viewDirty)
        return;
    const Vector3 eye = m_cameraPosition.GetRef();
    Vector3 toTarget = m_lookAtPosition.GetRef();
    toTarget -= eye;
    const Vector3 forward = toTarget.Normalize();
    const Vector3 side = Vector3::CrossProduct(forward, m_upVector.GetRef()).Normalize();
    // Needs no Normalize, as side and forward are already perpendicular unit vectors.
    const Vector3 up = Vector3::CrossProduct(side, forward);

    Matrix4 rotation;
    rotation.m[0] = side.x;
    rotation.m[1] = side.y;
    rotation.m[2] = side.z;
    rotation.m[4] = up.x;
    rotation.m[5] = up.y;
    rotation.m[6] = up.z;
    rotation.m[8] = -forward.x;
    rotation.m[9] = -forward.y;
    rotation.m[10] = -forward.z;
    // T(-eye) x rotation: the translation column is -eye itself.
    rotation.Multiply(Matrix4::Translation(-eye.x, -eye.y, -eye.z));
    m_view = rotation;
    // The base Update copies this flag before calling here, which is how the children still learn
    // that the view changed.
    m_viewDirty = false;
}

// Yields a window position with y counted upwards, not a point in the scene: with height 640,
// screen y 100 becomes 540. HitTest supplies the depth and unprojects it.
std::pair<fixed, fixed> GLESPerspectiveCamera::ScreenToWorld(const Point &point)
{
    const fixed height = m_viewport.GetRef().height;
    return {fixed::FromInt(point.x), height - fixed::FromInt(point.y)};
}

// Undoes projection x model for a window position whose z runs from 0 at the near plane to 1 at
// the far one. Gives nothing when the matrix has no inverse or the point has no finite position.
std::optional<Vector3> GLESPerspectiveCamera::Unproject(const Vector3 &window, const Matrix4 &model,
                                                        const Matrix4 &projection, const RectF &viewport)
{
    Matrix4 combined = model;
    combined.Multiply(projection);
    Matrix4 inverse;
    if (!Matrix4::TryInverse(combined, inverse))
        return std::nullopt;

    const fixed one = fixed::One(), two = fixed::FromInt(2);
    // Maps the viewport to -1..1: in a width of 480, x 120 gives -0.5. The width and height must
    // not be zero, which HitTest's viewport check rules out.
    const fixed nx = two * (window.x - viewport.x) / viewport.width - one;
    const fixed ny = two * (window.y - viewport.y) / viewport.height - one;
    const fixed nz = two * window.z - one;
    fixed out[4];
    for (int row = 0; row < 4; ++row) {
        // Summed in 64 bits and saturated once, so large terms that cancel do not spoil the
        // result. The input's w is 1, so the last column is added as it is.
        const int64_t sum = fixed::MulWide(inverse.m[4 * row].Raw(), nx.Raw()) +
                            fixed::MulWide(inverse.m[4 * row + 1].Raw(), ny.Raw()) +
                            fixed::MulWide(inverse.m[4 * row + 2].Raw(), nz.Raw()) + inverse.m[4 * row + 3].Raw();
        out[row] = fixed::FromRaw(fixed::Saturate(sum));
    }
    if (out[3] == fixed())
        return std::nullopt;
    const fixed reciprocal = one / out[3];
    return Vector3(out[0] * reciprocal, out[1] * reciprocal, out[2] * reciprocal);
}

// Solves origin + t * direction = a + u * (b - a) + w * (c - a) by determinants. The outputs are
// written only on a hit.
bool GLESPerspectiveCamera::IntersectTriangle(const Vector3 &origin, const Vector3 &direction, const Vector3 &a,
                                              const Vector3 &b, const Vector3 &c, float &t, float &u, float &w)
{
    const Vec3f o = ToFloat(origin), d = ToFloat(direction), pa = ToFloat(a);
    const Vec3f e1 = Sub(ToFloat(b), pa), e2 = Sub(ToFloat(c), pa);
    const Vec3f p = Cross(d, e2);
    const float det = Dot(e1, p);
    // Zero means the ray runs parallel to the triangle or the triangle has no area. Either sign is
    // accepted, so both faces can be hit.
    if (det == 0.0f)
        return false;
    const float inv = 1.0f / det;
    const Vec3f s = Sub(o, pa);
    const float uu = Dot(s, p) * inv;
    if (uu < 0.0f || uu > 1.0f)
        return false;
    const Vec3f q = Cross(s, e1);
    const float ww = Dot(d, q) * inv;
    if (ww < 0.0f || uu + ww > 1.0f)
        return false;
    t = Dot(e2, q) * inv;
    u = uu;
    w = ww;
    return true;
}

bool GLESPerspectiveCamera::HitTest(const Point &point, Node *node, fixed *u, fixed *v)
{
    if (!node)
        return false;
    const auto [x, y] = ScreenToWorld(point);
    const RectF viewport = m_viewport.GetRef();
    if (!(viewport.x <= x && x < viewport.x + viewport.width && viewport.y <= y && y < viewport.y + viewport.height))
        return false;

    // The identity stands in for the model because node world transforms already contain the view;
    // ray and corners therefore meet in eye space.
    const std::optional<Vector3> nearPoint = Unproject(Vector3(x, y, fixed()), Matrix4::Identity(), m_projection, viewport);
    const std::optional<Vector3> farPoint = Unproject(Vector3(x, y, fixed::One()), Matrix4::Identity(), m_projection, viewport);
    if (!nearPoint || !farPoint)
        return false;
    Vector3 ray = *farPoint;
    ray -= *nearPoint;
    const Vector3 direction = ray.Normalize();

    Vector3 corners[4];
    node->GetBounds(corners);
    const Matrix4 &world = node->GetWorldTransform();
    for (Vector3 &corner : corners)
        corner = Matrix4::TransformPoint(world, corner);

    float t = 0.0f, hu = 0.0f, hw = 0.0f;
    // The quad is split along the diagonal from corner 1 to corner 2. Here u runs from corner 0 to
    // corner 2, and v from corner 0 to corner 1.
    if (IntersectTriangle(*nearPoint, direction, corners[0], corners[2], corners[1], t, hu, hw)) {
        if (u && v) {
            *u = fixed::FromFloat(hu);
            *v = fixed::FromFloat(hw);
        }
        return true;
    }
    // This half is measured backwards from corner 3, hence the subtraction from one: 0.25 from
    // that side is 0.75 from corner 0's.
    if (IntersectTriangle(*nearPoint, direction, corners[3], corners[1], corners[2], t, hu, hw)) {
        if (u && v) {
            *u = fixed::One() - fixed::FromFloat(hu);
            *v = fixed::One() - fixed::FromFloat(hw);
        }
        return true;
    }
    return false;
}

} // namespace tavra
