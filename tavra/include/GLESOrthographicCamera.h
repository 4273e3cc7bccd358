#pragma once
// "2D Camera": an orthographic projection of the view rectangle. One screen pixel
// is one scene unit for hit tests, whatever the view and viewport sizes.
#include "tavra/include/GLESBaseCamera.h"

namespace tavra {

class TAVRA_API GLESOrthographicCamera : public GLESBaseCamera {
public:
    GLESOrthographicCamera();
    ~GLESOrthographicCamera() override;

    static const char16_t *GetType() noexcept { return u"2D Camera"; }

    bool HitTest(const Point &point, Node *node, lodrin::fixed *u = nullptr, lodrin::fixed *v = nullptr) override;
    std::pair<lodrin::fixed, lodrin::fixed> ScreenToWorld(const Point &point) override;
    void UpdateProjection() override;
    // The view stays the identity.
    void UpdateView() override;

    static void *s_pvSwigType;

protected:
    lodrin::SwigScriptObject CreateScriptObject() override;
};

} // namespace tavra
