/*
 * Fixes the exact raw results of a number type whose int32_t holds the value times 65536, from
 * conversions and arithmetic to trigonometry and square root. Tables of raw values catch a change
 * of a single step, and sweeps compare with floating-point math over wide ranges. Rounding differs
 * by operation: FromFloat and division go toward zero, ToInt and multiplication toward minus
 * infinity. FromInt and the arithmetic stop at the limits when out of range, while FromFloat keeps
 * the low 32 bits.
 */
#include "foundation/Fixed.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using lodrin::fixed;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

fixed Raw(int32_t raw)
{
    return fixed::FromRaw(raw);
}

struct FloatCase {
    float input;
    int32_t raw;
};

TEST(FixedFromFloat, TruncatesTowardZeroAndKeepsTheDocumentedEdges)
{
    // Floats near 255.99 are spaced 2^-16 apart, so the stored value is exactly 16776561 steps,
    // though 255.99 itself would be 16776560.64. 2^-121 is the smallest size that still becomes
    // one step; the float just below it gives 0. 32768 * 65536 is 2^31, which reads as kMin, and
    // 65536 * 65536 is 2^32, whose low 32 bits are 0.
    const FloatCase cases[] = {
        {1.0f, 65536},
        {-2.5f, -163840},
        {0.75f, 49152},
        {-0.3f, -19660}, // -19660.8 truncated toward zero
        {255.99f, 16776561},
        {1e-6f, 1},      // below one step: one step away from zero
        {-1e-6f, -1},
        {0x1p-16f, 1},
        {0x1p-121f, 1},
        {std::nextafter(0x1p-121f, 0.0f), 0},
        {0.0f, 0},
        {-0.0f, 0},
        {std::numeric_limits<float>::denorm_min(), 0},
        {32768.0f, kMin}, // out of range: the low 32 bits of x * 65536
        {40000.0f, int32_t(uint32_t(40000u * 65536u))},
        {65536.0f, 0},
        {0x1p40f, 0},
        {std::numeric_limits<float>::infinity(), 0},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const FloatCase &c : cases)
        EXPECT_EQ(fixed::FromFloat(c.input).Raw(), c.raw) << "input " << c.input;
}

TEST(FixedFromFloat, AgreesWithTruncationAcrossTheRange)
{
    for (float x = -32767.5f; x < 32767.0f; x += 97.123f) {
        // A float times 65536 is exact in double, so trunc sees the true product. The loop's range
        // keeps that product within int32_t.
        const int32_t expected = int32_t(std::trunc(double(x) * 65536.0));
        EXPECT_EQ(fixed::FromFloat(x).Raw(), expected) << x;
    }
}

TEST(FixedConversions, WholeNumbersAndFloats)
{
    EXPECT_EQ(fixed::FromInt(3).Raw(), 196608);
    EXPECT_EQ(fixed::FromInt(-1).Raw(), -65536);
    // 40000 * 65536 does not fit in int32_t. FromInt stops at the limit, where FromFloat wraps for
    // the same number.
    EXPECT_EQ(fixed::FromInt(40000).Raw(), kMax);
    EXPECT_EQ(fixed::FromInt(-40000).Raw(), kMin);

    // Shift right: toward minus infinity.
    EXPECT_EQ(Raw(0x2c000).ToInt(), 2);   // 2.75
    EXPECT_EQ(Raw(-0x8000).ToInt(), -1);  // -0.5
    EXPECT_EQ(Raw(-0x10000).ToInt(), -1);
    EXPECT_EQ(Raw(0xffff).ToInt(), 0);

    EXPECT_EQ(Raw(98304).ToFloat(), 1.5f);
    EXPECT_EQ(Raw(-1).ToFloat(), -0x1p-16f);
}

struct BinaryCase {
    int32_t a;
    int32_t b;
    int32_t result;
};

TEST(FixedArithmetic, MultiplicationHalvesTheLargerOperand)
{
    // Halving 65537 gives 32768, and 32768 * 65536 / 32768 = 65536, so the lowest bit is lost in
    // either order. 200 * 200 = 40000 lies above the largest whole part, 32767, and stops at kMax.
    const BinaryCase cases[] = {
        {98304, 131072, 196608},  // 1.5 x 2.0 = 3.0
        {65537, 65536, 65536},    // 65537 loses its lowest bit
        {65536, 65537, 65536},
        {3, 65536, 3},            // 65536 is the larger one and halves exactly
        {3, 5, 0},
        {-98304, 131072, -196608},
        {-65536, -65536, 65536},
        {-1, 65536, -1},          // the shift rounds toward minus infinity
        {0, kMax, 0},
        {fixed::FromInt(200).Raw(), fixed::FromInt(200).Raw(), kMax},
        {fixed::FromInt(-200).Raw(), fixed::FromInt(200).Raw(), kMin},
        {kMin, kMin, kMax},
    };
    for (const BinaryCase &c : cases) {
        // The raw function and the operator must give the same answer.
        EXPECT_EQ(fixed::MulRaw(c.a, c.b), c.result) << c.a << " x " << c.b;
        EXPECT_EQ((Raw(c.a) * Raw(c.b)).Raw(), c.result) << c.a << " x " << c.b;
    }
}

TEST(FixedArithmetic, DivisionTruncatesTowardZeroAndSurvivesZero)
{
    // The quotient is a * 65536 / b in raw values: 196608 * 65536 / 131072 = 98304. Dividing 200
    // by about 0.001 gives some 200000, far out of range, so it stops at kMax. A zero divisor
    // gives the limit on a's side, and 0 / 0 gives 0.
    const BinaryCase cases[] = {
        {196608, 131072, 98304},   // 3 / 2 = 1.5
        {-196608, 131072, -98304},
        {1, 3, 21845},             // 65536 / 3 = 21845.33
        {-1, 3, -21845},           // toward zero, not down
        {65536, -65536, -65536},
        {fixed::FromInt(200).Raw(), 65, kMax}, // 200 / 0.001
        {fixed::FromInt(-200).Raw(), 65, kMin},
        {65536, 0, kMax},
        {-65536, 0, kMin},
        {0, 0, 0},
    };
    for (const BinaryCase &c : cases) {
        EXPECT_EQ(fixed::DivRaw(c.a, c.b), c.result) << c.a << " / " << c.b;
        EXPECT_EQ((Raw(c.a) / Raw(c.b)).Raw(), c.result) << c.a << " / " << c.b;
    }
}

TEST(FixedArithmetic, AdditionAndSubtractionSaturateInsteadOfWrapping)
{
    EXPECT_EQ((Raw(65536) + Raw(98304)).Raw(), 163840);
    EXPECT_EQ((Raw(65536) - Raw(98304)).Raw(), -32768);
    EXPECT_EQ((Raw(kMax) + Raw(1)).Raw(), kMax);
    EXPECT_EQ((Raw(kMin) - Raw(1)).Raw(), kMin);
    // The negative of kMin is one more than kMax, so negation has to saturate as well.
    EXPECT_EQ((-Raw(kMin)).Raw(), kMax);

    // One chain through the compound operators: (2 + 1) * 2 - 1 = 5, and 5 / 5 = 1.
    fixed v = fixed::FromInt(2);
    v += fixed::One();
    v *= fixed::FromInt(2);
    v -= fixed::One();
    v /= fixed::FromInt(5);
    EXPECT_EQ(v, fixed::One());
    EXPECT_LT(Raw(-1), Raw(0));
}

struct AngleCase {
    int32_t angle;
    int32_t sine;
    int32_t cosine;
};

TEST(FixedTrigonometry, SinCosGoldenValues)
{
    // Angles are radians times 65536: 102944 / 65536 is about 1.5708. The small errors are part of
    // the expected values, such as a cosine of -28 steps at pi/2.
    const AngleCase cases[] = {
        {0, 0, 65536},           // exact, without running the CORDIC
        {102944, 65512, -28},    // pi/2
        {-102944, -65512, -28},
        {34315, 32740, 56788},   // pi/6
        {51472, 46304, 46372},   // pi/4
        {205887, 36, -65536},    // pi
    };
    for (const AngleCase &c : cases) {
        fixed s, co;
        fixed::SinCos(Raw(c.angle), s, co);
        EXPECT_EQ(s.Raw(), c.sine) << c.angle;
        EXPECT_EQ(co.Raw(), c.cosine) << c.angle;
        EXPECT_EQ(fixed::Sin(Raw(c.angle)).Raw(), c.sine);
        EXPECT_EQ(fixed::Cos(Raw(c.angle)).Raw(), c.cosine);
    }
}

TEST(FixedTrigonometry, SinCosFollowsTheRealFunctionsOverSeveralTurns)
{
    // 900000 is about 13.7 radians, a little over two turns each way, so angles outside a single
    // turn are covered too.
    for (int32_t a = -900000; a <= 900000; a += 313) {
        fixed s, c;
        fixed::SinCos(Raw(a), s, c);
        const double radians = a / 65536.0;
        EXPECT_NEAR(s.ToFloat(), std::sin(radians), 0.0015) << a;
        EXPECT_NEAR(c.ToFloat(), std::cos(radians), 0.0015) << a;
        EXPECT_LE(std::abs(s.Raw()), 65536);
        EXPECT_LE(std::abs(c.Raw()), 65536);
    }
}

TEST(FixedTrigonometry, TanGoldenValues)
{
    EXPECT_EQ(fixed::Tan(Raw(0)).Raw(), -32); // the CORDIC's residue, not 0
    EXPECT_EQ(fixed::Tan(Raw(51472)).Raw(), 65436);
    // Next to pi/2 the result is large but finite, and its sign follows the angle.
    EXPECT_NEAR(fixed::Tan(Raw(102944)).ToFloat(), 2339.7f, 0.05f);
    EXPECT_NEAR(fixed::Tan(Raw(-102944)).ToFloat(), -2339.7f, 0.05f);
}

TEST(FixedTrigonometry, TanStaysFiniteAndCloseOverTheWholeReducedRange)
{
    // Every angle the reduction can produce, including those next to pi/2.
    for (int32_t q = 0; q <= 51471; ++q) {
        // q * 4 runs from 0 to 205884, just below pi at 205887. The bound of 2400 leaves room
        // above the 2339.7 reached next to pi/2.
        const int32_t t = fixed::Tan(Raw(q * 4)).Raw();
        EXPECT_LT(std::abs(t), 2400 * 65536) << q;
        const double radians = q / 16384.0;
        // Closer to pi/2 the tangent is so steep that a tiny error in the angle would exceed the
        // tolerance.
        if (std::abs(std::cos(radians)) > 0.2) {
            EXPECT_NEAR(t / 65536.0, std::tan(radians), 0.02) << q;
        }
    }
}

TEST(FixedSqrt, GoldenValues)
{
    // Only a and result count here. The result is the rounded integer root of a times 256: the
    // root of 131072 is 362.04, and 362 * 256 = 92672. Negative input gives 0.
    const BinaryCase cases[] = {
        {65536, 0, 65536},        // 1.0
        {131072, 0, 92672},       // 2.0 -> 1.4140625
        {262144, 0, 131072},      // 4.0
        {kMax, 0, 11863296},      // 181.01953125
        {1, 0, 256},
        {0, 0, 0},
        {-65536, 0, 0},
        {kMin, 0, 0},
    };
    for (const BinaryCase &c : cases)
        EXPECT_EQ(fixed::Sqrt(Raw(c.a)).Raw(), c.result) << c.a;
}

TEST(FixedSqrt, RoundsToTheNearestStepOfTheIntegerRoot)
{
    // The counter is 64 bits wide because the last addition goes past kMax, which would overflow
    // an int32_t.
    for (int64_t n = 0; n <= kMax; n += 104729) {
        const int32_t r = fixed::Sqrt(Raw(int32_t(n))).Raw();
        EXPECT_EQ(r & 0xff, 0);
        const double exact = std::sqrt(double(n));
        // A root rounded to the nearest whole number is off by at most 0.5; the 1e-9 allows for
        // error in the double root.
        EXPECT_LE(std::abs(r / 256.0 - exact), 0.5 + 1e-9) << n;
    }
}

} // namespace
