/*
 * Vector arithmetic on three fixed-point components, with two kinds of result: the int forms
 * return raw fixed-point bits, and the forms ending in F return floats.
 */
#include "tavra/include/Vector3.h"

#include <cmath>

namespace tavra {

using lodrin::fixed;

Vector3 &Vector3::operator+=(const Vector3 &o)
{
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
}

Vector3 &Vector3::operator-=(const Vector3 &o)
{
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
}

Vector3 &Vector3::operator*=(const Vector3 &o)
{
    x *= o.x;
    y *= o.y;
    z *= o.z;
    return *this;
}

Vector3 &Vector3::operator/=(const Vector3 &o)
{
    x /= o.x;
    y /= o.y;
    z /= o.z;
    return *this;
}

Vector3 &Vector3::operator*=(int factor)
{
    return *this *= Vector3(factor, factor, factor);
}

Vector3 &Vector3::operator/=(int divisor)
{
    return *this /= Vector3(divisor, divisor, divisor);
}

int Vector3::LengthSquared() const
{
    return DotProduct(*this, *this);
}

int Vector3::Length() const
{
    // For (3, 4, 0) the squared length is 25 and the result is 5, returned as raw 327680. The
    // square saturates just below 32768, so lengths level off at about 181; LengthF has no such
    // limit.
    return fixed::Sqrt(fixed::FromRaw(LengthSquared())).Raw();
}

float Vector3::LengthSquaredF() const
{
    const float fx = x.ToFloat(), fy = y.ToFloat(), fz = z.ToFloat();
    // Float addition depends on order, so the terms are summed z, y, x, as in DotProductF.
    return ((fz * fz) + (fy * fy)) + (fx * fx);
}

float Vector3::LengthF() const
{
    return float(std::sqrt(double(LengthSquaredF())));
}

Vector3 Vector3::Normalize() const
{
    // 1/0 gives infinity and 0 * infinity NaN, which FromFloat turns into 0.
    const float k = 1.0f / float(std::sqrt(double(LengthSquaredF())));
    // For (3, 4, 0) k is 0.2 and the result about (0.6, 0.8, 0).
    return Vector3(fixed::FromFloat(x.ToFloat() * k), fixed::FromFloat(y.ToFloat() * k),
                   fixed::FromFloat(z.ToFloat() * k));
}

Vector3 Vector3::CrossProduct(const Vector3 &a, const Vector3 &b)
{
    const float ax = a.x.ToFloat(), ay = a.y.ToFloat(), az = a.z.ToFloat();
    const float bx = b.x.ToFloat(), by = b.y.ToFloat(), bz = b.z.ToFloat();
    return Vector3(fixed::FromFloat((bz * ay) - (az * by)), fixed::FromFloat((az * bx) - (bz * ax)),
                   fixed::FromFloat((by * ax) - (ay * bx)));
}

int Vector3::DotProduct(const Vector3 &a, const Vector3 &b)
{
    // Saturating only the finished sum lets large products of opposite sign cancel instead of
    // being clipped one by one.
    return fixed::Saturate(fixed::MulWide(a.x.Raw(), b.x.Raw()) + fixed::MulWide(a.y.Raw(), b.y.Raw()) +
                           fixed::MulWide(a.z.Raw(), b.z.Raw()));
}

float Vector3::DotProductF(const Vector3 &a, const Vector3 &b)
{
    return ((a.z.ToFloat() * b.z.ToFloat()) + (a.y.ToFloat() * b.y.ToFloat())) +
           (a.x.ToFloat() * b.x.ToFloat());
}

} // namespace tavra
