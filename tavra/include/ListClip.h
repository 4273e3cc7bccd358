#pragma once
// Keeps a list view's items inside the list's area. The view stands in its clip's
// display list before its items (as every node does) and, through Close, once more
// after them: its first render of a frame opens a scissor box over the area as the
// camera shows it (inside the box of an enclosing mask or list), the second closes
// it, so rows that reach past the area are cut at its edge. Close also drops from
// the frame's display lists the sprites and texts of the items that lie wholly
// outside the area, so that rows nobody can see cost nothing to draw. Nothing a
// script can observe changes: the items are realised, placed, updated and hit as
// before; only what reaches the screen is cut.
//
// A view without a positive width and height, or under no 2D or 3D camera, has no
// area to cut to and draws as it did.
#include "tavra/include/Rect.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3.h"

#include <cstddef>

namespace tavra {

class DisplayList;
class GLESBaseCamera;
class Node;
class RenderContext;
class UpdateContext;

class TAVRA_API ListClip {
public:
    // At the start of the view's update: nothing is open.
    void Begin() noexcept;
    // After the view's items were updated. firstItemEntry is the count of the
    // context's display list before the items' update began (the view itself
    // stands right before it). Culls, then appends the view to close its area.
    void Close(UpdateContext &context, Node &view, const Vector3 &viewport, std::size_t firstItemEntry);
    // The view's render: opens the area on the first call of a frame, closes it on the second.
    void Render(RenderContext *context);

    // This frame's area applies (the view has a size and a camera).
    bool IsActive() const noexcept { return m_active; }
    bool IsOpen() const noexcept { return m_open; }
    // The area in normalised device coordinates: left, bottom, right, top.
    const float *GetDeviceBox() const noexcept { return m_box; }
    // The scissor box the last opening set (GL window coordinates, bottom left origin).
    const Rect &GetScissorBox() const noexcept { return m_scissor; }
    // Drawables dropped by the last Close.
    std::size_t GetCulledCount() const noexcept { return m_culled; }

private:
    void Cull(DisplayList &list, std::size_t first, std::size_t end, int depth);

    float m_projection[16] = {};
    float m_box[4] = {};
    Rect m_viewport;
    Rect m_scissor;
    std::size_t m_culled = 0;
    bool m_active = false;
    bool m_open = false;
    bool m_pushed = false;
};

} // namespace tavra
