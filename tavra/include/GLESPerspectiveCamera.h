#pragma once
// "3D Camera": a look-at view with a perspective projection; hit tests cast a ray
// through the screen point and intersect it with the node's bounding quad.
#include "tavra/include/GLESBaseCamera.h"
#include "tavra/include/Vector3Property.h"
#include "tavra/include/Vector3F.h"

#include <optional>

namespace tavra {

class TAVRA_API GLESPerspectiveCamera : public GLESBaseCamera {
public:
    GLESPerspectiveCamera();
    ~GLESPerspectiveCamera() override;

    static const char16_t *GetType() noexcept { return u"3D Camera"; }

    bool HitTest(const Point &point, Node *node, lodrin::fixed *u = nullptr, lodrin::fixed *v = nullptr) override;
    std::pair<lodrin::fixed, lodrin::fixed> ScreenToWorld(const Point &point) override;
    void UpdateProjection() override;
    void UpdateView() override;

    // The scene point under window point (x, y, depth 0..1; window y up) through
    // model x projection and the viewport {x, y, width, height}; empty when the
    // point maps to infinity.
    static std::optional<Vector3> Unproject(const Vector3 &window, const Matrix4 &model, const Matrix4 &projection,
                                            const RectF &viewport);
    // Ray and triangle (a, b, c) in single precision. On a hit, t is the ray
    // parameter and u, w the barycentric weights of b and c.
    static bool IntersectTriangle(const Vector3 &origin, const Vector3 &direction, const Vector3 &a,
                                  const Vector3 &b, const Vector3 &c, float &t, float &u, float &w);

    Vector3Property &GetCameraPosition() noexcept { return m_cameraPosition; }
    Vector3Property &GetLookAtPosition() noexcept { return m_lookAtPosition; }
    Vector3Property &GetUpVector() noexcept { return m_upVector; }
    // Degrees: half the vertical field of view.
    FixedProperty &GetViewingAngle() noexcept { return m_viewingAngle; }

    static void *s_pvSwigType;

protected:
    void OnLoad() override;
    void OnUnload() override;
    lodrin::SwigScriptObject CreateScriptObject() override;

private:
    void OnViewValueChanged(const Vector3 &);
    void OnAngleChanged(const lodrin::fixed &);

    Vector3Property m_cameraPosition;
    Vector3Property m_lookAtPosition;
    Vector3Property m_upVector;
    FixedProperty m_viewingAngle;
};

} // namespace tavra
