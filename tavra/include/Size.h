#pragma once

#include "foundation/Fixed.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

// Width and height in 16.16 fixed point, stored in that order (the document image
// of a size value).
class TAVRA_API Size {
public:
    Size() = default;
    Size(lodrin::fixed width, lodrin::fixed height) : width(width), height(height) {}
    // Raw 16.16 values.
    Size(int width, int height) : width(lodrin::fixed::FromRaw(width)), height(lodrin::fixed::FromRaw(height)) {}

    bool operator==(const Size &) const = default;

    lodrin::fixed width;
    lodrin::fixed height;
};

static_assert(sizeof(Size) == 8);

} // namespace tavra
