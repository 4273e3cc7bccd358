#pragma once
// The bounds of a node drawn as one box of a size from its origin downwards:
// what every such node's GetBounds reports.
#include "tavra/include/RectF.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector3.h"

namespace tavra {

// (0, 0), (0, -h), (w, 0), (w, -h); nothing when corners is null.
inline void GetBoxCorners(const Size &size, Vector3 *corners)
{
    if (!corners)
        return;
    const lodrin::fixed w = size.width, h = size.height, zero = lodrin::fixed();
    corners[0] = Vector3(zero, zero, zero);
    corners[1] = Vector3(zero, -h, zero);
    corners[2] = Vector3(w, zero, zero);
    corners[3] = Vector3(w, -h, zero);
}

// (0, 0, w, -h).
inline RectF GetBoxRect(const Size &size)
{
    return RectF(lodrin::fixed(), lodrin::fixed(), size.width, -size.height);
}

} // namespace tavra
