#include "foundation/Fixed.h"

#include <bit>
#include <utility>

namespace lodrin {

namespace {

// atan(2^-i) in 16.16; the CORDIC below works in units of 2^-14 radian.
constexpr int32_t kAtanTable[] = {51472, 30386, 16055, 8150, 4091, 2047, 1024, 512,
                                  256,   128,   64,    32,    16,   8,    4,    2, 1};
constexpr int kCordicSteps = 15;
constexpr int32_t kCordicGain = 9949;   // 0.60725 in units of 2^-14
constexpr int32_t kTwoPi14 = 102943;
constexpr int32_t kPi14 = 51471;
constexpr int32_t kHalfPi14 = 25736;

struct CordicResult {
    int32_t x;
    int32_t y;
};

// Rotation i adds d * (v * 2^(14 - i)) >> 14 with d = +1 or -1, which is
// (d * v) >> i: the shift of a negated value rounds toward minus infinity just
// as the scaled form does. Written without branches: the direction is random.
template <int I>
inline void CordicStep(int32_t &x, int32_t &y, int32_t &r)
{
    const int32_t negative = r >> 31; // all ones when d = -1
    const int32_t dy = (y ^ negative) - negative;
    const int32_t dx = (x ^ negative) - negative;
    const int32_t da = ((kAtanTable[I] >> 2) ^ negative) - negative;
    x -= dy >> I;
    y += dx >> I;
    r -= da;
}

template <int... I>
inline CordicResult CordicSteps(int32_t angle, std::integer_sequence<int, I...>)
{
    int32_t x = kCordicGain;
    int32_t y = 0;
    int32_t r = angle;
    (CordicStep<I>(x, y, r), ...);
    return {x, y};
}

CordicResult Cordic(int32_t angle)
{
    return CordicSteps(angle, std::make_integer_sequence<int, kCordicSteps>());
}

int32_t Clamp14(int32_t v)
{
    return v < -16384 ? -16384 : (v > 16384 ? 16384 : v);
}

} // namespace

fixed fixed::FromFloat(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t exponent = (bits >> 23) & 0xff;
    const uint32_t mantissa = (bits & 0x7fffff) | 0x800000;
    // The shift is taken as a signed byte: zeros, subnormals and non-finite
    // values land on large positive shifts and so convert to 0.
    const int k = int(int8_t(uint8_t(exponent - 134)));

    uint32_t r;
    if (k > 0)
        r = k >= 32 ? 0 : mantissa << k;
    else if (k >= -23)
        r = mantissa >> -k;
    else
        r = 1;
    if (bits & 0x80000000u)
        r = 0u - r;
    return FromRaw(int32_t(r));
}

void fixed::SinCos(fixed angle, fixed &sine, fixed &cosine)
{
    if (angle.m_raw == 0) {
        sine = fixed(0);
        cosine = fixed(kOneRaw);
        return;
    }

    const int32_t q = angle.m_raw >> 2;
    int32_t r = q - kTwoPi14 * (q / kTwoPi14);
    int32_t sign = 1;
    if (r < 0) {
        sign = -1;
        r = -r;
    }

    int quadrant;
    if (r < kHalfPi14) {
        quadrant = 0;
    } else if (r < kPi14) {
        quadrant = 1;
        r = kPi14 - r;
    } else if (r < 77207) {
        quadrant = 2;
        r = r - kPi14;
    } else {
        quadrant = 3;
        r = kTwoPi14 - r;
    }

    const CordicResult c = Cordic(r);
    const int32_t x = Clamp14(c.x);
    const int32_t s = sign * Clamp14(c.y);
    switch (quadrant) {
    case 0:
        sine = fixed(4 * s);
        cosine = fixed(4 * x);
        break;
    case 1:
        sine = fixed(4 * s);
        cosine = fixed(-4 * x);
        break;
    case 2:
        sine = fixed(-4 * s);
        cosine = fixed(-4 * x);
        break;
    default:
        sine = fixed(-4 * s);
        cosine = fixed(4 * x);
        break;
    }
}

fixed fixed::Sin(fixed angle)
{
    fixed s, c;
    SinCos(angle, s, c);
    return s;
}

fixed fixed::Cos(fixed angle)
{
    fixed s, c;
    SinCos(angle, s, c);
    return c;
}

fixed fixed::Tan(fixed angle)
{
    int32_t q = angle.m_raw >> 2;
    int32_t sign = 1;
    if (q < 0) {
        sign = -1;
        q = -q;
    }
    q -= kPi14 * (q / kPi14);
    if (q > kHalfPi14) {
        q = 51472 - q;
        sign = -sign;
    }

    const CordicResult c = Cordic(q);
    // x stays at 7 or above over the reduced range; the guard only keeps a
    // future change of the table from turning into a division fault.
    if (c.x == 0)
        return fixed(c.y * sign >= 0 ? kMaxRaw : kMinRaw);
    return fixed(int32_t((int64_t(c.y) * 16384 * sign) / c.x) * 4);
}

fixed fixed::Sqrt(fixed value)
{
    if (value.m_raw < 0)
        return fixed(0);

    uint32_t n = uint32_t(value.m_raw);
    uint32_t root = 0;
    for (uint32_t bit = 1u << 30; bit != 0; bit >>= 2) {
        const uint32_t trial = root + bit;
        const uint32_t take = 0u - uint32_t(n >= trial);
        n -= trial & take;
        root = (root >> 1) + (bit & take);
    }
    // n is now the remainder value - root^2; round to the nearest integer.
    if (n > root)
        ++root;
    return fixed(int32_t(root << 8));
}

} // namespace lodrin
