#include "tavra/include/Vector3.h"
#include "tavra/include/Vector3F.h"

#include <gtest/gtest.h>

#include <cmath>

using lodrin::fixed;
using tavra::Vector3;
using tavra::Vector3F;

namespace {

TEST(Vector3F, ConstructorsConvertRawValuesToFloat)
{
    EXPECT_EQ(Vector3F(), Vector3F(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vector3F(98304, -32768, 1), Vector3F(1.5f, -0.5f, 0x1p-16f));
    EXPECT_EQ(Vector3F(fixed::FromInt(2), fixed::FromRaw(16384), fixed::FromInt(-3)),
              Vector3F(2.0f, 0.25f, -3.0f));
    EXPECT_EQ(Vector3F(Vector3(65536, 131072, -196608)), Vector3F(1.0f, 2.0f, -3.0f));
}

TEST(Vector3F, ComponentwiseOperators)
{
    Vector3F v(1.0f, 2.0f, 3.0f);
    v += Vector3F(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(v, Vector3F(2.0f, 3.0f, 4.0f));
    v -= Vector3F(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(v, Vector3F(1.5f, 2.5f, 3.5f));
    v *= Vector3F(2.0f, 2.0f, -2.0f);
    EXPECT_EQ(v, Vector3F(3.0f, 5.0f, -7.0f));
    v /= Vector3F(3.0f, 5.0f, 7.0f);
    EXPECT_EQ(v, Vector3F(1.0f, 1.0f, -1.0f));
    v *= 4.0f;
    EXPECT_EQ(v, Vector3F(4.0f, 4.0f, -4.0f));
}

TEST(Vector3F, DivisionByAScalarMultipliesByTheReciprocal)
{
    // 0.1 / 3.5 and 0.1 * (1 / 3.5) differ in the last bit.
    ASSERT_NE(0.1f / 3.5f, 0.1f * (1.0f / 3.5f));
    Vector3F v(0.1f, 0.1f, 0.1f);
    v /= 3.5f;
    EXPECT_EQ(v.x, 0.1f * (1.0f / 3.5f));
}

TEST(Vector3F, LengthAndNormalize)
{
    const Vector3F v(0.0f, 3.0f, 4.0f);
    EXPECT_EQ(v.LengthSquared(), 25.0f);
    EXPECT_EQ(v.Length(), 5.0f);
    const Vector3F n = v.Normalize();
    EXPECT_EQ(n, Vector3F(0.0f, 3.0f * 0.2f, 4.0f * 0.2f));

    const Vector3F zero = Vector3F().Normalize();
    EXPECT_TRUE(std::isnan(zero.x));
    EXPECT_TRUE(std::isnan(zero.y));
    EXPECT_TRUE(std::isnan(zero.z));
}

TEST(Vector3F, CrossAndDotProducts)
{
    const Vector3F x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(Vector3F::CrossProduct(x, y), z);
    EXPECT_EQ(Vector3F::CrossProduct(z, x), y);
    EXPECT_EQ(Vector3F::CrossProduct(Vector3F(1.0f, 2.0f, 3.0f), Vector3F(4.0f, 5.0f, 6.0f)),
              Vector3F(-3.0f, 6.0f, -3.0f));
    EXPECT_EQ(Vector3F::DotProduct(Vector3F(1.0f, 2.0f, 3.0f), Vector3F(4.0f, -5.0f, 6.0f)), 12.0f);
}

} // namespace
