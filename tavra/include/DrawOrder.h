#pragma once
// Draws a clip's display list, keeping its order where the order shows.
//
// A software rasteriser stores the whole drawing state again at every change of it
// (tens of kilobytes each time), so a page whose plain quads take turns between two
// states (a textured tile, a coloured one, ...) pays that for every quad. A run of
// quads with nothing else between them, under a projection that keeps x and y apart
// from depth, is therefore drawn grouped by state: a quad is drawn before earlier
// ones only when their pictures do not meet, so every pixel is written in the same
// order as before and the picture is the same. A group whose kind can draw its
// quads together (a sprite's) is then one draw call, not one a quad.
#include "tavra/include/TavraExport.h"

#include <cstddef>
#include <cstdint>

namespace tavra {

class DisplayList;
class Node;
class RenderContext;

// What a plain quad's drawing needs (Node::GetDrawnQuad): the whole state it sets,
// and where its picture can fall.
struct DrawnQuad {
    // Draws several quads of one kind and state, in their order, as a run of Render
    // calls would; the nodes are all of the kind that named it.
    using DrawMany = void (*)(Node *const *nodes, std::size_t count, RenderContext *context);

    std::uint32_t texture = 0; // GL texture name; 0 for none
    std::uint32_t blend = 0;   // 0 for none, else (source factor << 16) | destination factor
    // How quads of this kind are drawn together; none draws each by its Render.
    DrawMany drawMany = nullptr;
    // Bounds of the picture in eye coordinates (16.16), ends included.
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool SameState(const DrawnQuad &other) const
    {
        return texture == other.texture && blend == other.blend && drawMany == other.drawMany;
    }
    bool Meets(const DrawnQuad &other) const
    {
        return x0 <= other.x1 && other.x0 <= x1 && y0 <= other.y1 && other.y0 <= y1;
    }
};

class TAVRA_API DrawOrder {
public:
    // Draws the list's visible nodes with a current GL context; how many were drawn.
    static int Render(const DisplayList &list, RenderContext *context);
};

} // namespace tavra
