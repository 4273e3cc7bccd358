#pragma once

#include "foundation/Fixed.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

// A point or direction in scene space, 16.16 fixed point. The three raw values
// are stored in order x, y, z (documents hold this image).
class TAVRA_API Vector3 {
public:
    Vector3() = default;
    Vector3(lodrin::fixed x, lodrin::fixed y, lodrin::fixed z) : x(x), y(y), z(z) {}
    // Raw 16.16 values.
    Vector3(int x, int y, int z)
        : x(lodrin::fixed::FromRaw(x)), y(lodrin::fixed::FromRaw(y)), z(lodrin::fixed::FromRaw(z))
    {
    }

    lodrin::fixed GetX() const { return x; }
    lodrin::fixed GetY() const { return y; }
    lodrin::fixed GetZ() const { return z; }
    void SetX(lodrin::fixed v) { x = v; }
    void SetY(lodrin::fixed v) { y = v; }
    void SetZ(lodrin::fixed v) { z = v; }

    Vector3 &operator+=(const Vector3 &o);
    Vector3 &operator-=(const Vector3 &o);
    Vector3 &operator*=(const Vector3 &o);
    Vector3 &operator/=(const Vector3 &o);
    // The factor is a raw 16.16 value.
    Vector3 &operator*=(int factor);
    Vector3 &operator/=(int divisor);

    bool operator==(const Vector3 &) const = default;

    // Raw 16.16 results.
    int LengthSquared() const;
    int Length() const;
    float LengthSquaredF() const;
    float LengthF() const;
    // The zero vector stays zero.
    Vector3 Normalize() const;

    static Vector3 CrossProduct(const Vector3 &a, const Vector3 &b);
    static int DotProduct(const Vector3 &a, const Vector3 &b);
    static float DotProductF(const Vector3 &a, const Vector3 &b);

    lodrin::fixed x;
    lodrin::fixed y;
    lodrin::fixed z;
};

static_assert(sizeof(Vector3) == 12);

} // namespace tavra
