#pragma once
// Clips what its subtree draws to a screen rectangle with the GL scissor test.
// The mask stands in the display list before and after its subtree: the first
// render of a frame opens its box (intersected with the box of an enclosing
// mask), the second closes it again.
#include "tavra/include/Matrix4.h"
#include "tavra/include/Node.h"
#include "tavra/include/Rect.h"
#include "tavra/include/RectProperty.h"

namespace tavra {

class TAVRA_API GLESMask : public Node {
public:
    GLESMask();
    ~GLESMask() override;
    GLESMask(const GLESMask &) = delete;
    GLESMask &operator=(const GLESMask &) = delete;

    static const char16_t *GetType() noexcept { return u"GLESMask"; }

    // Placed by its parent alone: its own transform and opacity properties have no effect.
    void Update(UpdateContext &context) override;
    // Opens the box on the first call of a frame, closes it on the second.
    void Render(RenderContext *context) override;

    // x and width to the right, y and height downward from the origin, whole pixels.
    RectProperty &GetRectangle() noexcept { return m_rectangle; }
    // Between the two renders of a frame.
    bool IsOpen() const noexcept { return m_open; }
    // The parent's world transform as of the last update.
    const Matrix4 &GetMaskTransform() const noexcept { return m_world; }

    // The box in GL window coordinates for a mask translated by (tx, ty) whole
    // pixels on a surface of the given height, inside the enclosing box when there is one.
    static Rect ComputeScissorBox(int32_t tx, int32_t ty, const Rect &rectangle, int32_t surfaceHeight,
                                  const Rect *enclosing);

private:
    void Open(RenderContext *context);
    void Close(RenderContext *context);

    RectProperty m_rectangle;
    Matrix4 m_world;
    bool m_open = false;
};

} // namespace tavra
