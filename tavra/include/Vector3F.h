#pragma once

#include "foundation/Fixed.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class Vector3;

// A 3-vector in single precision, for the float side of camera and picking maths.
class TAVRA_API Vector3F {
public:
    Vector3F() = default;
    Vector3F(float x, float y, float z) : x(x), y(y), z(z) {}
    Vector3F(lodrin::fixed x, lodrin::fixed y, lodrin::fixed z);
    // Raw 16.16 values.
    Vector3F(int x, int y, int z);
    explicit Vector3F(const Vector3 &v);

    Vector3F &operator+=(const Vector3F &o);
    Vector3F &operator-=(const Vector3F &o);
    Vector3F &operator*=(const Vector3F &o);
    Vector3F &operator/=(const Vector3F &o);
    Vector3F &operator*=(float factor);
    Vector3F &operator/=(float divisor);

    bool operator==(const Vector3F &) const = default;

    float LengthSquared() const;
    float Length() const;
    // The zero vector gives NaN components.
    Vector3F Normalize() const;

    static Vector3F CrossProduct(const Vector3F &a, const Vector3F &b);
    static float DotProduct(const Vector3F &a, const Vector3F &b);

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

} // namespace tavra
