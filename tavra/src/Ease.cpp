/*
 * Computes eased values for fixed-point inputs: Ease converts t, b, c and d to float, EaseFloat
 * picks a formula by curve, and the result goes back to fixed. At time t in a span of d, the value
 * goes from b at t = 0 to b + c at t = d, give or take low bits. Nothing clamps t, so times
 * outside the span simply extend the formulas. The back and elastic curves also leave the range
 * between b and b + c on the way.
 */
#include "tavra/include/Ease.h"

#include "tavra/include/Interpolate.h"

#include <cmath>

namespace tavra {

namespace {

// The curves are defined on single-precision values with these exact constants
// (PI is the five-decimal literal, not the true value) and evaluated in the
// grouping written; reordering a product changes the low bits of the results.
constexpr float kPi = 3.14159f;
constexpr float kHalfPi = 1.570795f;
constexpr float kTwoPi = 6.28318f;
constexpr float kBack = 1.70158f;
// One more than kBack, so that u * kBack1 - kBack is 1 at u = 1 and the curve still ends on its
// target.
constexpr float kBack1 = kBack + 1.0f;
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kBackInOut1 = kBackInOut + 1.0f;
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticPeriodInOut = 0.3f * 1.5f;
constexpr float kBounce = 7.5625f;

// The library function runs in double and its result is rounded to float once; the float version
// could give different low bits.
float Sin(float x)
{
    return float(std::sin(double(x)));
}

float Cos(float x)
{
    return float(std::cos(double(x)));
}

float Pow2(float x)
{
    return float(std::exp2(double(x)));
}

float Sqrt(float x)
{
    return float(std::sqrt(double(x)));
}

float Cube(float x)
{
    return (x * x) * x;
}

float Fourth(float x)
{
    return ((x * x) * x) * x;
}

float Fifth(float x)
{
    return (((x * x) * x) * x) * x;
}

float OutBounce(float t, float b, float c, float d)
{
    const float u = t / d;
    float r;
    if (u < 1.0f / 2.75f) {
        r = (u * u) * kBounce;
    } else {
        float k, a;
        if (u < 2.0f / 2.75f) {
            k = 1.5f / 2.75f;
            a = 0.75f;
        } else if (u < 2.5f / 2.75f) {
            k = 2.25f / 2.75f;
            a = 0.9375f;
        } else {
            k = 2.625f / 2.75f;
            a = 0.984375f;
        }
        const float w = u - k;
        r = ((w * w) * kBounce) + a;
    }
    return (r * c) + b;
}

float InBounce(float t, float b, float c, float d)
{
    return (c - OutBounce(d - t, 0.0f, c, d)) + b;
}

// Elastic phase: sin((((x * d) - s) / p) * 2PI).
float ElasticWave(float x, float d, float s, float p)
{
    return Sin((((x * d) - s) / p) * kTwoPi);
}

float EaseFloat(float t, float b, float c, float d, int32_t curve)
{
    // u is progress through the whole span, 0 to 1; v counts half spans, 0 to 2, so the two-part
    // curves change formula at v = 1. Both divide by d, which must not be 0.
    const float u = t / d;
    const float v = t / (d * 0.5f);

    switch (curve) {
    case Interpolate::EaseInQuad:
        return ((c * u) * u) + b;
    case Interpolate::EaseOutQuad:
        return b - (((u - 2.0f) * u) * c);
    case Interpolate::EaseInOutQuad: {
        if (v < 1.0f)
            return (((v * v) * c) * 0.5f) + b;
        const float w = v - 1.0f;
        return b - (((((w - 2.0f) * w) - 1.0f) * c) * 0.5f);
    }
    case Interpolate::EaseOutInQuad: {
        const float w = v - 1.0f;
        if (v < 1.0f)
            return b - ((((w * w) - 1.0f) * c) * 0.5f);
        return ((((w * w) + 1.0f) * c) * 0.5f) + b;
    }

    case Interpolate::EaseInCubic:
        return (Cube(u) * c) + b;
    case Interpolate::EaseOutCubic:
        return ((Cube(u - 1.0f) + 1.0f) * c) + b;
    case Interpolate::EaseInOutCubic: {
        const float q = v < 1.0f ? Cube(v) : Cube(v - 2.0f) + 2.0f;
        return ((q * c) * 0.5f) + b;
    }
    // An odd power keeps the sign of v - 1, so one formula serves both halves: v = 0.5 gives
    // 0.4375 of c and v = 1.5 gives 0.5625. The quint version works the same way.
    case Interpolate::EaseOutInCubic:
        return (((Cube(v - 1.0f) + 1.0f) * c) * 0.5f) + b;

    case Interpolate::EaseInQuart:
        return (Fourth(u) * c) + b;
    case Interpolate::EaseOutQuart:
        return b - ((Fourth(u - 1.0f) - 1.0f) * c);
    case Interpolate::EaseInOutQuart:
        if (v < 1.0f)
            return ((Fourth(v) * c) * 0.5f) + b;
        return b - (((Fourth(v - 2.0f) - 2.0f) * c) * 0.5f);
    case Interpolate::EaseOutInQuart: {
        // An even power loses the sign of w, so each half needs its own formula; both give half of
        // c at v = 1.
        const float w = v - 1.0f;
        if (v < 1.0f)
            return b - (((Fourth(w) - 1.0f) * c) * 0.5f);
        return (((Fourth(w) + 1.0f) * c) * 0.5f) + b;
    }

    case Interpolate::EaseInQuint:
        return (Fifth(u) * c) + b;
    case Interpolate::EaseOutQuint:
        return ((Fifth(u - 1.0f) + 1.0f) * c) + b;
    case Interpolate::EaseInOutQuint: {
        const float q = v < 1.0f ? Fifth(v) : Fifth(v - 2.0f) + 2.0f;
        return ((q * c) * 0.5f) + b;
    }
    case Interpolate::EaseOutInQuint:
        return (((Fifth(v - 1.0f) + 1.0f) * c) * 0.5f) + b;

    case Interpolate::EaseInSine:
        return ((1.0f - Cos(u * kHalfPi)) * c) + b;
    case Interpolate::EaseOutSine:
        return (Sin(u * kHalfPi) * c) + b;
    case Interpolate::EaseInOutSine:
        return b - (((Cos(u * kPi) - 1.0f) * c) * 0.5f);
    case Interpolate::EaseOutInSine:
        if (v < 1.0f)
            return ((Sin(v * kHalfPi) * c) * 0.5f) + b;
        return b - (((Cos((v - 1.0f) * kHalfPi) - 2.0f) * c) * 0.5f);

    case Interpolate::EaseInExpo:
        // At t = 0 the formula gives 2^-10, not 0, so without this test the curve would start c /
        // 1024 away from b. EaseOutExpo has the same gap at t = d.
        if (t == 0.0f)
            return b;
        return (Pow2((u - 1.0f) * 10.0f) * c) + b;
    case Interpolate::EaseOutExpo:
        if (t == d)
            return b + c;
        return ((1.0f - Pow2(u * -10.0f)) * c) + b;
    case Interpolate::EaseInOutExpo: {
        if (t == 0.0f)
            return b;
        if (t == d)
            return b + c;
        const float q = v < 1.0f ? Pow2((v - 1.0f) * 10.0f) : 2.0f - Pow2((v - 1.0f) * -10.0f);
        return ((q * c) * 0.5f) + b;
    }
    case Interpolate::EaseOutInExpo: {
        if (t == 0.0f)
            return b;
        if (t == d)
            return b + c;
        const float q = v < 1.0f ? 1.0f - Pow2(v * -10.0f) : Pow2((v - 2.0f) * 10.0f) + 1.0f;
        return ((q * c) * 0.5f) + b;
    }

    case Interpolate::EaseInCirc:
        // The root needs u * u to be at most 1, so t must not pass d. At u = 0.6 the root is 0.8,
        // giving 0.2 of c.
        return b - ((Sqrt(1.0f - (u * u)) - 1.0f) * c);
    case Interpolate::EaseOutCirc: {
        const float w = u - 1.0f;
        return (Sqrt(1.0f - (w * w)) * c) + b;
    }
    case Interpolate::EaseInOutCirc: {
        if (v < 1.0f)
            return b - (((Sqrt(1.0f - (v * v)) - 1.0f) * c) * 0.5f);
        const float w = v - 2.0f;
        return (((Sqrt(1.0f - (w * w)) + 1.0f) * c) * 0.5f) + b;
    }
    case Interpolate::EaseOutInCirc: {
        const float w = v - 1.0f;
        const float q = v < 1.0f ? Sqrt(1.0f - (w * w)) : 2.0f - Sqrt(1.0f - (w * w));
        return ((q * c) * 0.5f) + b;
    }

    case Interpolate::EaseInElastic: {
        if (t == 0.0f)
            return b;
        if (u == 1.0f)
            return b + c;
        // p is one oscillation, 0.3 of the span, and s is a quarter of it. At w = 0 the sine is
        // therefore -1, and the minus sign in front brings the curve to b + c.
        const float p = d * kElasticPeriod;
        const float s = p * 0.25f;
        const float w = u - 1.0f;
        return b - ((Pow2(w * 10.0f) * ElasticWave(w, d, s, p)) * c);
    }
    case Interpolate::EaseOutElastic: {
        if (t == 0.0f)
            return b;
        if (u == 1.0f)
            return b + c;
        const float p = d * kElasticPeriod;
        const float s = p * 0.25f;
        return (((Pow2(u * -10.0f) * ElasticWave(u, d, s, p)) * c) + b) + c;
    }
    case Interpolate::EaseInOutElastic: {
        if (t == 0.0f)
            return b;
        if (v == 2.0f)
            return b + c;
        const float p = d * kElasticPeriodInOut;
        const float s = p * 0.25f;
        const float w = v - 1.0f;
        if (v < 1.0f)
            return b - (((Pow2(w * 10.0f) * ElasticWave(w, d, s, p)) * c) * 0.5f);
        return ((((Pow2(w * -10.0f) * ElasticWave(w, d, s, p)) * c) * 0.5f) + b) + c;
    }
    case Interpolate::EaseOutInElastic: {
        if (t == 0.0f)
            return b;
        if (v == 2.0f)
            return b + c;
        const float p = d * kElasticPeriodInOut;
        const float s = p * 0.25f;
        const float power = v < 1.0f ? Pow2(v * -10.0f) : Pow2((v - 2.0f) * 10.0f);
        return ((((power * ElasticWave(v, d, s, p)) * c) + c) * 0.5f) + b;
    }

    case Interpolate::EaseInBack:
        // The bracket is negative while u is below about 0.63, so the curve first backs away from
        // the target: u = 0.5 gives about -0.088 of c.
        return (((((u * kBack1) - kBack) * u) * u) * c) + b;
    case Interpolate::EaseOutBack: {
        const float w = u - 1.0f;
        return ((((((w * kBack1) + kBack) * w) * w) + 1.0f) * c) + b;
    }
    case Interpolate::EaseInOutBack: {
        float q;
        if (v < 1.0f) {
            q = (((v * kBackInOut1) - kBackInOut) * v) * v;
        } else {
            const float w = v - 2.0f;
            q = ((((w * kBackInOut1) + kBackInOut) * w) * w) + 2.0f;
        }
        return ((q * c) * 0.5f) + b;
    }
    case Interpolate::EaseOutInBack: {
        const float w = v - 1.0f;
        const float k = v < 1.0f ? (w * kBackInOut1) + kBackInOut : (w * kBackInOut1) - kBackInOut;
        return (((((k * w) * w) + 1.0f) * c) * 0.5f) + b;
    }

    case Interpolate::EaseInBounce:
        return InBounce(t, b, c, d);
    case Interpolate::EaseOutBounce:
        return OutBounce(t, b, c, d);
    case Interpolate::EaseInOutBounce: {
        // Each half runs a whole bounce at double speed, and the second has c added before the
        // halving. With d = 2 and t = 1.5, OutBounce gets time 1 and returns 0.765625c, so the
        // result is b + 0.8828125c.
        const float q = t < d * 0.5f ? InBounce(t * 2.0f, 0.0f, c, d) : OutBounce((t * 2.0f) - d, 0.0f, c, d) + c;
        return (q * 0.5f) + b;
    }
    case Interpolate::EaseOutInBounce: {
        const float q = t < d * 0.5f ? OutBounce(t * 2.0f, 0.0f, c, d) : InBounce((t * 2.0f) - d, 0.0f, c, d) + c;
        return (q * 0.5f) + b;
    }

    // Linear, also for a curve value without a case above.
    default:
        return (u * c) + b;
    }
}

float ToFloat(lodrin::fixed x)
{
    // Raw counts 65536ths: 98304 becomes 1.5. A float holds 24 significant bits, so magnitudes
    // above 256 can lose low bits.
    return float(x.Raw()) * 0x1p-16f;
}

} // namespace

lodrin::fixed Ease(lodrin::fixed t, lodrin::fixed b, lodrin::fixed c, lodrin::fixed d, int32_t curve)
{
    return lodrin::fixed::FromFloat(EaseFloat(ToFloat(t), ToFloat(b), ToFloat(c), ToFloat(d), curve));
}

} // namespace tavra
