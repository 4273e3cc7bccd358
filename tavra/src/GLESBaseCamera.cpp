#include "tavra/include/GLESBaseCamera.h"

#include "tavra/include/DisplayList.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/TransformContext.h"
#include "tavra/include/UpdateContext.h"

#include <GLES/gl.h>

namespace tavra {

using lodrin::fixed;

void *GLESBaseCamera::s_pvSwigType = nullptr;

GLESBaseCamera::GLESBaseCamera()
    : m_viewLeft(fixed()), m_viewRight(fixed::FromInt(480)), m_viewTop(fixed()), m_viewBottom(fixed::FromInt(-640)),
      m_clippingStart(fixed::FromInt(-1)), m_clippingEnd(fixed::One()),
      m_viewport(RectF(fixed(), fixed(), fixed::FromInt(480), fixed::FromInt(640)))
{
    AddType(u"GLESBaseCamera");
    PropertyList *properties = GetPropertyList();
    properties->Add(NameHash(u"View Left"), &m_viewLeft);
    properties->Add(NameHash(u"View Right"), &m_viewRight);
    properties->Add(NameHash(u"View Top"), &m_viewTop);
    properties->Add(NameHash(u"View Bottom"), &m_viewBottom);
    properties->Add(NameHash(u"Clipping Start"), &m_clippingStart);
    properties->Add(NameHash(u"Clipping End"), &m_clippingEnd);
    properties->Add(NameHash(u"Viewport"), &m_viewport);
}

// The handlers sit on this camera's own properties, which go with it; the node
// base finishes the unload when it goes.
GLESBaseCamera::~GLESBaseCamera() = default;

void GLESBaseCamera::OnLoad()
{
    Camera::OnLoad();
    // "Viewport" is read at every render and needs no subscription.
    for (FixedProperty *property : {&m_viewLeft, &m_viewRight, &m_viewTop, &m_viewBottom, &m_clippingStart, &m_clippingEnd})
        property->OnValueChanged.Connect(this, &GLESBaseCamera::OnProjectionValueChanged);
    m_projectionDirty = true;
    m_viewDirty = true;
}

void GLESBaseCamera::OnUnload()
{
    for (FixedProperty *property : {&m_viewLeft, &m_viewRight, &m_viewTop, &m_viewBottom, &m_clippingStart, &m_clippingEnd})
        property->OnValueChanged.Disconnect(this, &GLESBaseCamera::OnProjectionValueChanged);
    Camera::OnUnload();
}

void GLESBaseCamera::OnProjectionValueChanged(const fixed &) { MarkProjectionDirty(); }

void GLESBaseCamera::UpdateProjection() { m_projectionDirty = false; }

void GLESBaseCamera::UpdateView() { m_viewDirty = false; }

void GLESBaseCamera::Update(UpdateContext &context)
{
    Camera *const enclosing = context.Camera;
    TransformContext *const parent = context.Transform;

    // The camera restarts the transform chain: its world is view x local, and it
    // counts as changed only when it or its view did. The node update derives it
    // from this stand-in parent, which carries the view as the world above and
    // passes the real parent's opacity and visibility through.
    const bool viewChanged = m_viewDirty;
    UpdateView();
    TransformContext viewLevel;
    viewLevel.Parent = parent;
    viewLevel.World = &m_view;
    viewLevel.RenderOpacity = parent ? parent->RenderOpacity : nullptr;
    viewLevel.Visible = parent ? parent->Visible : true;
    viewLevel.Changed = viewChanged;

    context.Transform = &viewLevel;
    Camera::Update(context);
    context.Transform = parent;
    context.Camera = enclosing;

    if (!IsLoaded())
        return;  // outside its frame window
    UpdateProjection();
    // Whatever the enclosing camera draws after this subtree needs its viewport
    // and projection back.
    if (enclosing && context.DisplayList)
        context.DisplayList->Add(enclosing);
}

void GLESBaseCamera::UpdateChildren(UpdateContext &context)
{
    Camera *const enclosing = context.Camera;
    context.Camera = this;
    Camera::UpdateChildren(context);
    context.Camera = enclosing;
}

Rect GLESBaseCamera::GetViewportPixels() const
{
    const RectF &viewport = m_viewport.GetRef();
    return Rect(viewport.x.ToInt(), viewport.y.ToInt(), viewport.width.ToInt(), viewport.height.ToInt());
}

Rect GLESBaseCamera::GetGLViewport(const RenderContext &context) const
{
    // The viewport's y counts upwards from the top of the surface.
    const Rect viewport = GetViewportPixels();
    return Rect(viewport.x, viewport.y - viewport.height + context.GetHeight(), viewport.width, viewport.height);
}

void GLESBaseCamera::Render(RenderContext *context)
{
    if (!context)
        return;
    const Rect viewport = GetGLViewport(*context);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    GLfloat projection[16];
    GetRenderProjection(projection);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
}

void GLESBaseCamera::GetRenderProjection(float out[16]) const
{
    int32_t raw[16];
    m_projection.GetTransposed(raw);
    for (int i = 0; i < 16; ++i)
        out[i] = float(raw[i]) / 65536.0f;
}

} // namespace tavra
