#pragma once
// "2D Camera": an orthographic projection of the view rectangle onto the viewport.
// Drawing and hit tests map the view rectangle's corners exactly onto the
// viewport's, so what is pressed is what was drawn there.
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
    // Computed from the view rectangle directly: 2 / 640 has no exact 16.16
    // value, and the truncated one would leave the bottom rows undrawn.
    void GetRenderProjection(float out[16]) const override;
};

} // namespace tavra
