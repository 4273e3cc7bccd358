#include "tavra/include/Vector3.h"

#include <gtest/gtest.h>

#include <limits>

using lodrin::fixed;
using tavra::Vector3;

namespace {

fixed F(int whole)
{
    return fixed::FromInt(whole);
}

Vector3 Whole(int x, int y, int z)
{
    return Vector3(F(x), F(y), F(z));
}

TEST(Vector3, ConstructorsTakeFixedOrRawValues)
{
    EXPECT_EQ(Vector3(), Vector3(0, 0, 0));
    const Vector3 raw(65536, -98304, 1);
    EXPECT_EQ(raw.GetX(), fixed::One());
    EXPECT_EQ(raw.GetY().Raw(), -98304);
    EXPECT_EQ(raw.GetZ().Raw(), 1);

    Vector3 v;
    v.SetX(F(1));
    v.SetY(F(2));
    v.SetZ(F(3));
    EXPECT_EQ(v, Whole(1, 2, 3));
    Vector3 copy;
    copy = v;
    EXPECT_EQ(copy, v);
}

TEST(Vector3, ComponentwiseOperators)
{
    Vector3 v = Whole(1, 2, 3);
    v += Whole(10, 20, 30);
    EXPECT_EQ(v, Whole(11, 22, 33));
    v -= Whole(1, 2, 3);
    EXPECT_EQ(v, Whole(10, 20, 30));
    v *= Vector3(98304, 32768, -65536); // 1.5, 0.5, -1
    EXPECT_EQ(v, Whole(15, 10, -30));
    v /= Whole(5, 2, 3);
    EXPECT_EQ(v, Whole(3, 5, -10));

    // The int overloads take the factor as a raw 16.16 value: 131072 is 2.0.
    v *= 131072;
    EXPECT_EQ(v, Whole(6, 10, -20));
    v /= 131072;
    EXPECT_EQ(v, Whole(3, 5, -10));

    // Fixed multiplication halves the larger operand: 65537 x 65536 is 65536.
    Vector3 lossy(65537, 65537, 65537);
    lossy *= 65536;
    EXPECT_EQ(lossy, Vector3(65536, 65536, 65536));
}

TEST(Vector3, OutOfRangeResultsSaturate)
{
    Vector3 v = Whole(32000, -32000, 1);
    v += Whole(1000, -1000, 0);
    EXPECT_EQ(v.x.Raw(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(v.y.Raw(), std::numeric_limits<int32_t>::min());

    Vector3 d = Whole(1, -1, 0);
    d /= 0;
    EXPECT_EQ(d.x.Raw(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(d.y.Raw(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(d.z.Raw(), 0);
}

TEST(Vector3, Lengths)
{
    const Vector3 v = Whole(3, 4, 0);
    EXPECT_EQ(v.LengthSquared(), 25 * 65536);
    EXPECT_EQ(v.Length(), 5 * 65536);
    EXPECT_EQ(v.LengthSquaredF(), 25.0f);
    EXPECT_EQ(v.LengthF(), 5.0f);
    EXPECT_EQ(Vector3(0, 0, 98304).LengthF(), 1.5f);

    // Sqrt keeps 8 fractional bits: sqrt(2) is 1.4140625.
    EXPECT_EQ(Whole(1, 1, 0).Length(), 92672);
    EXPECT_EQ(Vector3().Length(), 0);
}

TEST(Vector3, NormalizeConvertsBackByTruncation)
{
    // 3 * (1 / 5) = 0.6000000238 -> 39321.6, 4 * 0.2 = 0.8000000119 -> 52428.8.
    EXPECT_EQ(Whole(3, 4, 0).Normalize(), Vector3(39321, 52428, 0));
    EXPECT_EQ(Whole(0, 0, -7).Normalize(), Vector3(0, 0, -65536));
    EXPECT_EQ(Vector3().Normalize(), Vector3());
}

TEST(Vector3, CrossAndDotProducts)
{
    const Vector3 x = Whole(1, 0, 0), y = Whole(0, 1, 0), z = Whole(0, 0, 1);
    EXPECT_EQ(Vector3::CrossProduct(x, y), z);
    EXPECT_EQ(Vector3::CrossProduct(y, z), x);
    EXPECT_EQ(Vector3::CrossProduct(y, x), Whole(0, 0, -1));
    // (1, 2, 3) x (4, 5, 6) = (-3, 6, -3)
    EXPECT_EQ(Vector3::CrossProduct(Whole(1, 2, 3), Whole(4, 5, 6)), Whole(-3, 6, -3));

    EXPECT_EQ(Vector3::DotProduct(Whole(1, 2, 3), Whole(4, 5, 6)), 32 * 65536);
    EXPECT_EQ(Vector3::DotProduct(x, y), 0);
    // Products beyond the range still give the exact sum when the sum fits;
    // a sum beyond it saturates.
    EXPECT_EQ(Vector3::DotProduct(Whole(200, 200, 1), Whole(200, -200, 1)), 65536);
    EXPECT_EQ(Vector3::DotProduct(Whole(200, 200, 0), Whole(200, 200, 0)), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Whole(-200, 0, 0).LengthSquared(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Vector3::DotProductF(Whole(1, 2, 3), Whole(4, -5, 6)), 12.0f);
    EXPECT_EQ(Vector3::DotProductF(Vector3(32768, 0, 0), Vector3(32768, 0, 0)), 0.25f);
}

} // namespace
