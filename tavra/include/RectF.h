#pragma once

#include "foundation/Fixed.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

// A rectangle in 16.16 fixed point, stored x, y, width, height. Some owners use
// the last two fields as a right and bottom edge (texture coordinates).
class TAVRA_API RectF {
public:
    RectF() = default;
    RectF(lodrin::fixed x, lodrin::fixed y, lodrin::fixed width, lodrin::fixed height)
        : x(x), y(y), width(width), height(height)
    {
    }
    // Raw 16.16 values.
    RectF(int x, int y, int width, int height)
        : x(lodrin::fixed::FromRaw(x)), y(lodrin::fixed::FromRaw(y)), width(lodrin::fixed::FromRaw(width)),
          height(lodrin::fixed::FromRaw(height))
    {
    }

    bool operator==(const RectF &) const = default;

    lodrin::fixed x;
    lodrin::fixed y;
    lodrin::fixed width;
    lodrin::fixed height;
};

static_assert(sizeof(RectF) == 16);

} // namespace tavra
