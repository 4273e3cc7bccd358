#pragma once
// What the nodes below a camera ask of it: the camera they were last updated
// under answers whether a screen point touches them as drawn.
#include "foundation/Fixed.h"
#include "tavra/include/Node.h"
#include "tavra/include/Point.h"

#include <utility>

namespace tavra {

class TAVRA_API Camera : public Node {
public:
    Camera() = default;
    Camera(const Camera &other) : Node(other) {}

    // Whether the screen point (pixels, y down) falls inside the node's bounds as
    // drawn under this camera. When it does and both outputs are given, they
    // receive the point's position inside the bounds as 16.16 fractions: u from
    // the left edge (0) to the right (1), v from the top (0) to the bottom (1).
    virtual bool HitTest(const Point &point, Node *node, lodrin::fixed *u = nullptr, lodrin::fixed *v = nullptr) = 0;
    // The screen point in the camera's own coordinates, as the hit test uses it.
    virtual std::pair<lodrin::fixed, lodrin::fixed> ScreenToWorld(const Point &point) = 0;
};

} // namespace tavra
