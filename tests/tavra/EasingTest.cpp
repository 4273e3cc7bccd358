/*
 * Checks Ease(t, b, c, d, curve), which runs from b at time 0 to b + c at time d, over the whole
 * range of curve ids. Most checks use b = 0, c = 100 and d = 10 and compare either raw 16.16
 * values or their quotient by 65536. Fixed sample points pin single curves, while the
 * parameterised family tests tie the four forms of a curve to each other. The family and elastic
 * tests count through the ids, so they need the related curves to be numbered consecutively.
 */
#include "tavra/include/Ease.h"
#include "tavra/include/Interpolate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using lodrin::fixed;
using tavra::Ease;
using tavra::Interpolate;

namespace {

// Ids run from 0 to 40, which makes 41 the first unknown one; the test of unknown ids uses it as
// such.
constexpr int kCurveCount = 41;

fixed F(int whole)
{
    return fixed::FromInt(whole);
}

// b = 0, c = 100, d = 10: the setting the reference samples are taken at.
int32_t Sample(int curve, fixed t)
{
    return Ease(t, fixed(), F(100), F(10), curve).Raw();
}

// The shortfalls are raw steps of 1/65536, so 8 of them are about 0.00012 on a target of 100. The
// comparison is exact, and a more precise pi in Ease would fail it too.
TEST(Easing, EveryCurveEndsAtTheTargetButTheTwoWithTheShortPi)
{
    for (int curve = 0; curve < kCurveCount; ++curve) {
        int32_t shortfall = 0;
        if (curve == Interpolate::EaseInSine)
            shortfall = 8;
        else if (curve == Interpolate::EaseOutInSine)
            shortfall = 5;
        EXPECT_EQ(Sample(curve, F(10)), 100 * 65536 - shortfall) << "curve " << curve;
        EXPECT_EQ(Sample(curve, fixed()), 0) << "curve " << curve;
    }
}

TEST(Easing, SamplePoints)
{
    struct Case {
        int curve;
        int t;
        double value;
        double tolerance; // 0: exact
    };
    const Case cases[] = {
        {Interpolate::EaseInQuad, 5, 25.0, 0},
        {Interpolate::EaseOutBounce, 5, 76.5625, 0},
        // One point in each band of the bounce: 7.5625 u^2, then 7.5625 (u - k)^2 + a.
        {Interpolate::EaseOutBounce, 2, 30.25, 0.0001},
        {Interpolate::EaseOutBounce, 6, 77.25, 0.0001},
        {Interpolate::EaseOutBounce, 8, 94.0, 0.0001},
        {Interpolate::EaseOutBack, 6, 109.94, 0.005},
        {Interpolate::EaseInBack, 4, -9.94, 0.005},
        {Interpolate::EaseOutElastic, 1, 125.0, 0.001},
        {Interpolate::EaseInElastic, 9, -25.0, 0.001},
        {Interpolate::EaseOutInCubic, 5, 50.0, 0},
        {Interpolate::EaseOutInQuint, 5, 50.0, 0},
        {Interpolate::EaseInOutQuad, 5, 50.0, 0},
        {Interpolate::EaseInExpo, 0, 0.0, 0},
    };
    for (const Case &c : cases) {
        const double actual = Sample(c.curve, F(c.t)) / 65536.0;
        if (c.tolerance == 0)
            EXPECT_EQ(actual, c.value) << "curve " << c.curve << " at " << c.t;
        else
            EXPECT_NEAR(actual, c.value, c.tolerance) << "curve " << c.curve << " at " << c.t;
    }

    // Not b + c/2: the first half ends 2^-10 short of its own end.
    EXPECT_EQ(Sample(Interpolate::EaseOutInExpo, F(5)), 3280000); // 100 * (1 + 2^-10) / 2
    // The jump to b + c happens only at the very end.
    EXPECT_NEAR(Sample(Interpolate::EaseOutInElastic, fixed::FromRaw(10 * 65536 - 1)) / 65536.0, 97.0, 0.1);
}

// Id 0 lies inside the counted range and is linear as well. For the way back, a third of -65536 is
// -21845.33: truncation gives -21845, where rounding down would give -21846.
TEST(Easing, UnknownIdsAreLinear)
{
    const int ids[] = {0, 41, -1, 1000, std::numeric_limits<int32_t>::min()};
    for (int id : ids) {
        for (int t = 0; t <= 10; ++t)
            EXPECT_EQ(Sample(id, F(t)), t * 10 * 65536) << "id " << id;
        // Truncation toward zero on the way back.
        EXPECT_EQ(Ease(F(1), fixed(), F(-1), F(3), id).Raw(), -21845);
    }
}

TEST(Easing, ElasticWithoutChangeStaysAtTheStart)
{
    // This is 7.5, a start with a fraction, so a result that lost its low bits would not compare
    // equal.
    const fixed b = fixed::FromRaw(7 * 65536 + 32768);
    for (int curve = Interpolate::EaseInElastic; curve <= Interpolate::EaseOutInElastic; ++curve)
        for (int t = 0; t <= 20; ++t)
            EXPECT_EQ(Ease(F(t), b, fixed(), F(20), curve), b) << "curve " << curve << " at " << t;
}

TEST(Easing, LargeValuesEndWithinAStepOrTwoOfTheTarget)
{
    const fixed b = fixed::FromRaw(80912345);   // 1234.6 with 27 significant bits
    const fixed c = fixed::FromRaw(-64723457);
    const fixed d = F(30);
    for (int curve = 0; curve < kCurveCount; ++curve) {
        // These two already miss the target with a change of 100, as the first test states, and
        // cannot be held to two raw steps here.
        if (curve == Interpolate::EaseInSine || curve == Interpolate::EaseOutInSine)
            continue;
        EXPECT_LE(std::abs(Ease(d, b, c, d, curve).Raw() - (b + c).Raw()), 2) << "curve " << curve;
    }
}

// The In, Out, InOut and OutIn forms of one family are halves and mirror
// images of each other; a sign or grouping slip in any one breaks these.
struct Family {
    const char *name;
    int in;
};

class EasingFamily : public testing::TestWithParam<Family> {
protected:
    // Takes times between whole numbers. The quarters used below are exact both as float and in
    // 16.16 (0.25 is 16384 raw), so the conversion adds no error.
    static double At(int curve, double t)
    {
        return Ease(fixed::FromFloat(float(t)), fixed(), F(100), F(10), curve).Raw() / 65536.0;
    }
};

TEST_P(EasingFamily, FormsMirrorAndHalveEachOther)
{
    // Relies on the ids of a family following each other as In, Out, InOut, OutIn; renumbering the
    // curves would compare unrelated ones.
    const int in = GetParam().in, out = in + 1, inOut = in + 2, outIn = in + 3;
    constexpr double kTolerance = 16 / 65536.0;
    // 0.25 is exact in binary, so t meets 5.0 and 10.0 precisely. The midpoint is left out of the
    // halving checks, because there the two halves meet and need not agree, as with the expo
    // curve.
    for (double t = 0; t <= 10.0; t += 0.25) {
        EXPECT_NEAR(At(in, t) + At(out, 10.0 - t), 100.0, kTolerance) << "t " << t;
        if (t < 5.0) {
            // For Quad at t = 2 the first half of InOut is In at 4, which is 16, halved to 8. The
            // mirror check above has In at 2 as 4 and Out at 8 as 96.
            EXPECT_NEAR(At(inOut, t), At(in, 2 * t) / 2, kTolerance) << "t " << t;
            EXPECT_NEAR(At(outIn, t), At(out, 2 * t) / 2, kTolerance) << "t " << t;
        } else if (t > 5.0) {
            EXPECT_NEAR(At(inOut, t), 50.0 + At(out, 2 * t - 10.0) / 2, kTolerance) << "t " << t;
            EXPECT_NEAR(At(outIn, t), 50.0 + At(in, 2 * t - 10.0) / 2, kTolerance) << "t " << t;
        }
    }
}

// The names become part of the test names, so they have to be unique and free of spaces. Back is
// absent because its combined forms break the halving rule; it has its own test below.
INSTANTIATE_TEST_SUITE_P(Curves, EasingFamily,
                         testing::Values(Family{"Quad", Interpolate::EaseInQuad},
                                         Family{"Cubic", Interpolate::EaseInCubic},
                                         Family{"Quart", Interpolate::EaseInQuart},
                                         Family{"Quint", Interpolate::EaseInQuint},
                                         Family{"Sine", Interpolate::EaseInSine},
                                         Family{"Expo", Interpolate::EaseInExpo},
                                         Family{"Circ", Interpolate::EaseInCirc},
                                         Family{"Bounce", Interpolate::EaseInBounce}),
                         [](const testing::TestParamInfo<Family> &info) { return info.param.name; });

TEST(Easing, BackMirrorsButItsInOutFormsOvershootFurther)
{
    for (int t = 0; t <= 10; ++t) {
        const double in = Sample(Interpolate::EaseInBack, F(t)) / 65536.0;
        const double out = Sample(Interpolate::EaseOutBack, F(10 - t)) / 65536.0;
        EXPECT_NEAR(in + out, 100.0, 16 / 65536.0) << t;
    }
    // s x 1.525 on each half of a half-length run.
    EXPECT_NEAR(Sample(Interpolate::EaseInOutBack, F(2)) / 65536.0, -9.2555, 0.001);
    // Plain halving would give EaseOutBack at 6, which is 109.94, divided by 2, or 54.97. The
    // larger overshoot makes it 59.2555.
    EXPECT_NEAR(Sample(Interpolate::EaseOutInBack, F(3)) / 65536.0, 59.2555, 0.001);
}

} // namespace
