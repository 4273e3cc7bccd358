/*
 * The float counterpart of Vector3, built from its fixed-point components or from raw 16.16
 * integers, with the same arithmetic done without saturation.
 */
#include "tavra/include/Vector3F.h"

#include "tavra/include/Vector3.h"

#include <cmath>

namespace tavra {

namespace {

float RawToFloat(int raw)
{
    // Raw 98304 becomes 1.5. Dividing by a power of two is exact here; only the conversion of
    // large integers can round.
    return float(raw) * (1.0f / 65536.0f);
}

} // namespace

Vector3F::Vector3F(lodrin::fixed x, lodrin::fixed y, lodrin::fixed z)
    : x(x.ToFloat()), y(y.ToFloat()), z(z.ToFloat())
{
}

// The integers are raw bits, not whole numbers: 65536 stands for 1.0, and 1 for 1/65536.
Vector3F::Vector3F(int x, int y, int z) : x(RawToFloat(x)), y(RawToFloat(y)), z(RawToFloat(z)) {}

Vector3F::Vector3F(const Vector3 &v) : Vector3F(v.x, v.y, v.z) {}

Vector3F &Vector3F::operator+=(const Vector3F &o)
{
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
}

Vector3F &Vector3F::operator-=(const Vector3F &o)
{
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
}

Vector3F &Vector3F::operator*=(const Vector3F &o)
{
    x *= o.x;
    y *= o.y;
    z *= o.z;
    return *this;
}

Vector3F &Vector3F::operator/=(const Vector3F &o)
{
    x /= o.x;
    y /= o.y;
    z /= o.z;
    return *this;
}

Vector3F &Vector3F::operator*=(float factor)
{
    x *= factor;
    y *= factor;
    z *= factor;
    return *this;
}

Vector3F &Vector3F::operator/=(float divisor)
{
    // One division serves all three components, so results can differ in the last bit from
    // dividing each.
    const float r = 1.0f / divisor;
    return *this *= r;
}

float Vector3F::LengthSquared() const
{
    return ((x * x) + (y * y)) + (z * z);
}

float Vector3F::Length() const
{
    return float(std::sqrt(double(LengthSquared())));
}

Vector3F Vector3F::Normalize() const
{
    Vector3F result(*this);
    // A zero vector gives an infinite reciprocal and so NaN components; nothing here turns them
    // into 0, as Vector3::Normalize does.
    result /= Length();
    return result;
}

Vector3F Vector3F::CrossProduct(const Vector3F &a, const Vector3F &b)
{
    return Vector3F((b.z * a.y) - (b.y * a.z), (b.x * a.z) - (a.x * b.z), (a.x * b.y) - (b.x * a.y));
}

float Vector3F::DotProduct(const Vector3F &a, const Vector3F &b)
{
    return ((a.z * b.z) + (a.y * b.y)) + (a.x * b.x);
}

} // namespace tavra
