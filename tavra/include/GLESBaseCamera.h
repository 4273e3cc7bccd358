#pragma once
// The camera on OpenGL ES: a view rectangle (scene units, y up), clipping planes
// and a viewport (screen pixels) for the subtree below. Its update restarts the
// transform chain with its view matrix; its render sets the viewport and loads
// the projection, which is rebuilt only after a subscribed property changed.
#include "tavra/include/Camera.h"
#include "tavra/include/FixedProperty.h"
#include "tavra/include/Matrix4.h"
#include "tavra/include/Rect.h"
#include "tavra/include/RectFProperty.h"

namespace tavra {

class TAVRA_API GLESBaseCamera : public Camera {
public:
    GLESBaseCamera();
    ~GLESBaseCamera() override;
    GLESBaseCamera(const GLESBaseCamera &) = delete;
    GLESBaseCamera &operator=(const GLESBaseCamera &) = delete;

    void Update(UpdateContext &context) override;
    // The children see this camera as the context's camera.
    void UpdateChildren(UpdateContext &context) override;
    void Render(RenderContext *context) override;

    // Rebuild the matrix when it is dirty, then clear the flag.
    virtual void UpdateProjection();
    virtual void UpdateView();

    void MarkProjectionDirty() noexcept { m_projectionDirty = true; }
    void MarkViewDirty() noexcept { m_viewDirty = true; }
    bool IsProjectionDirty() const noexcept { return m_projectionDirty; }
    bool IsViewDirty() const noexcept { return m_viewDirty; }
    const Matrix4 &GetProjectionMatrix() const noexcept { return m_projection; }
    const Matrix4 &GetViewMatrix() const noexcept { return m_view; }

    // The GL viewport (window coordinates, origin bottom left) that Render sets
    // on a surface of the context's height.
    Rect GetGLViewport(const RenderContext &context) const;
    // The whole-pixel parts of "Viewport", as the GL viewport uses them.
    Rect GetViewportPixels() const;
    // The projection Render loads (column-major), for what must agree with the picture.
    void GetRenderProjectionMatrix(float out[16]) const { GetRenderProjection(out); }

    FixedProperty &GetViewLeft() noexcept { return m_viewLeft; }
    FixedProperty &GetViewRight() noexcept { return m_viewRight; }
    FixedProperty &GetViewTop() noexcept { return m_viewTop; }
    FixedProperty &GetViewBottom() noexcept { return m_viewBottom; }
    FixedProperty &GetClippingStart() noexcept { return m_clippingStart; }
    FixedProperty &GetClippingEnd() noexcept { return m_clippingEnd; }
    // Screen pixels: x, y from the top left, width, height.
    RectFProperty &GetViewport() noexcept { return m_viewport; }

    static void *s_pvSwigType;

protected:
    // The projection Render loads, column-major as GL takes it: by default the
    // 16.16 matrix itself.
    virtual void GetRenderProjection(float out[16]) const;

    void OnLoad() override;
    void OnUnload() override;

    Matrix4 m_projection;
    Matrix4 m_view;
    bool m_projectionDirty = true;
    bool m_viewDirty = true;

    FixedProperty m_viewLeft;
    FixedProperty m_viewRight;
    FixedProperty m_viewTop;
    FixedProperty m_viewBottom;
    FixedProperty m_clippingStart;
    FixedProperty m_clippingEnd;
    RectFProperty m_viewport;

private:
    void OnProjectionValueChanged(const lodrin::fixed &);
};

} // namespace tavra
