/*
 * Checks points on an ellipse, and the raw fixed-point product, against worked values. Angles are
 * in degrees, the radii come from the constructor, and the centre is the origin until SetCenter is
 * called.
 */
#include "operators/pentara/Ellipse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Trelin::Operator::Krel::Pentara::Ellipse;
using lodrin::fixed;

TEST(EllipseTest, AnglesGoAroundFromTheLeft)
{
    struct Case {
        int angle;
        double x, y;
    };
    // The panel's angle 0 is the left end (its radians are shifted by 3.14).
    const Case cases[] = {{0, -10, 0}, {180, 10, 0}, {90, 0, -5}, {270, 0, 5}, {360, -10, 0}};
    Ellipse ellipse(fixed::FromInt(10), fixed::FromInt(5));
    // The 0.05 leaves room for 3.14 standing in for pi and for fixed-point rounding.
    for (const Case &c : cases) {
        EXPECT_NEAR(ellipse.GetPosX(fixed::FromInt(c.angle)).ToFloat(), c.x, 0.05) << c.angle;
        EXPECT_NEAR(ellipse.GetPosY(fixed::FromInt(c.angle)).ToFloat(), c.y, 0.05) << c.angle;
    }
}

TEST(EllipseTest, CentreAndRadiiKeepTheirWholeParts)
{
    Ellipse ellipse(fixed::FromFloat(10.75f), fixed::FromFloat(-4.5f));
    ellipse.SetCenter(fixed::FromFloat(100.9f), fixed::FromFloat(-20.25f));
    // Radius 10 and -5 (rounded down); centre (100, -21).
    EXPECT_NEAR(ellipse.GetPosX(fixed::FromInt(180)).ToFloat(), 110, 0.05);
    EXPECT_NEAR(ellipse.GetPosY(fixed::FromInt(270)).ToFloat(), -26, 0.05);
    // Fractional angles count by their whole degrees.
    EXPECT_EQ(ellipse.GetPosX(fixed::FromFloat(45.9f)).Raw(), ellipse.GetPosX(fixed::FromInt(45)).Raw());
}

TEST(EllipseTest, ProductHalvesTheLargerFactor)
{
    struct Case {
        std::int32_t u, v, product;
    };
    // For 65537 twice, halving one leaves 32768, and 32768 * 65537 >> 15 is 65537. For 300 * 300
    // the whole part 90000 wraps to 24464.
    const Case cases[] = {
        {fixed::FromInt(10).Raw(), fixed::FromInt(1).Raw(), fixed::FromInt(10).Raw()},
        {fixed::FromInt(1).Raw(), fixed::FromInt(-1).Raw(), fixed::FromInt(-1).Raw()},
        {3, 65536, 3},
        {65537, 65537, 65537},  // the halved factor loses its low bit: not 65538
        {fixed::FromInt(300).Raw(), fixed::FromInt(300).Raw(), static_cast<std::int32_t>(90000u << 16)},  // low 32 bits
    };
    for (const Case &c : cases)
        EXPECT_EQ(Ellipse::Multiply(c.u, c.v), c.product) << c.u << " " << c.v;
}

} // namespace
