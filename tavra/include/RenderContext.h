#pragma once
// What a frame's render pass carries down the tree: the surface rectangle, whose
// height turns scene coordinates into GL window coordinates, and the scissor boxes
// of the masks currently open (GL window coordinates, origin bottom left).
#include "tavra/include/Rect.h"
#include "tavra/include/TavraExport.h"

#include <vector>

namespace tavra {

class TAVRA_API RenderContext {
public:
    RenderContext();
    ~RenderContext();
    RenderContext(const RenderContext &other);
    RenderContext &operator=(const RenderContext &other);

    int32_t GetWidth() const { return m_surfaceRect.width; }
    int32_t GetHeight() const { return m_surfaceRect.height; }
    // The owner fills it in.
    Rect *GetSurfaceRect() { return &m_surfaceRect; }

    void PushScissor(const Rect &box);
    // False when no box is open.
    bool PopScissor();
    // The innermost open box; null when none is.
    const Rect *GetScissorTop() const;
    int GetScissorCount() const { return static_cast<int>(m_scissorStack.size()); }

private:
    std::vector<Rect> m_scissorStack;
    Rect m_surfaceRect;
};

} // namespace tavra
