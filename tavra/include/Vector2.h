#pragma once

#include "foundation/Fixed.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

// Two 16.16 components, stored x then y (documents hold this image).
class TAVRA_API Vector2 {
public:
    Vector2() = default;
    Vector2(lodrin::fixed x, lodrin::fixed y) : x(x), y(y) {}
    // Raw 16.16 values.
    Vector2(int x, int y) : x(lodrin::fixed::FromRaw(x)), y(lodrin::fixed::FromRaw(y)) {}

    lodrin::fixed GetX() const { return x; }
    lodrin::fixed GetY() const { return y; }
    void SetX(lodrin::fixed v) { x = v; }
    void SetY(lodrin::fixed v) { y = v; }

    bool operator==(const Vector2 &) const = default;

    lodrin::fixed x;
    lodrin::fixed y;
};

static_assert(sizeof(Vector2) == 8);

} // namespace tavra
