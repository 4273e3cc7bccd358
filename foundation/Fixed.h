#pragma once

#include <compare>
#include <cstdint>
#include <limits>

namespace lodrin {

// A 16.16 fixed-point number: one signed 32-bit raw value read as raw / 65536.
// The same raw values are the engine's document numbers and GL's GLfixed.
//
// Multiplication drops the lowest bit of the larger operand (the 64-bit product
// of the halved larger operand and the other, shifted right by 15). Results that
// do not fit the 16.16 range saturate to its ends instead of wrapping, and a
// division by zero gives the end of the range on the dividend's side (0 for 0/0).
class fixed {
public:
    static constexpr int32_t kOneRaw = 65536;
    static constexpr int32_t kMaxRaw = std::numeric_limits<int32_t>::max();
    static constexpr int32_t kMinRaw = std::numeric_limits<int32_t>::min();

    constexpr fixed() = default;

    static constexpr fixed FromRaw(int32_t raw) { return fixed(raw); }
    static constexpr fixed FromInt(int32_t whole) { return fixed(Saturate(int64_t(whole) * kOneRaw)); }
    static constexpr fixed One() { return fixed(kOneRaw); }
    static constexpr fixed Max() { return fixed(kMaxRaw); }
    static constexpr fixed Min() { return fixed(kMinRaw); }

    // Truncates toward zero; see Fixed.cpp for the exact treatment of tiny,
    // huge and non-finite inputs.
    static fixed FromFloat(float value);

    constexpr int32_t Raw() const { return m_raw; }
    // Rounds toward minus infinity.
    constexpr int32_t ToInt() const { return m_raw >> 16; }
    constexpr float ToFloat() const { return float(m_raw) * (1.0f / 65536.0f); }

    // Raw-value arithmetic, for callers that keep 16.16 numbers in plain ints.
    // The product before it is cut to 32 bits: sums of products (dot products,
    // matrix rows) add these and saturate once, which gives the exact 32-bit
    // result whenever that result is in range.
    static constexpr int64_t MulWide(int32_t a, int32_t b)
    {
        const int64_t larger = a > b ? a : b;
        const int64_t other = a > b ? b : a;
        return ((larger >> 1) * other) >> 15;
    }

    static constexpr int32_t MulRaw(int32_t a, int32_t b) { return Saturate(MulWide(a, b)); }

    static constexpr int32_t DivRaw(int32_t a, int32_t b)
    {
        if (b == 0)
            return a > 0 ? kMaxRaw : (a < 0 ? kMinRaw : 0);
        return Saturate((int64_t(a) * kOneRaw) / b);
    }

    static constexpr int32_t AddRaw(int32_t a, int32_t b) { return Saturate(int64_t(a) + b); }
    static constexpr int32_t SubRaw(int32_t a, int32_t b) { return Saturate(int64_t(a) - b); }

    // Angles in radians. Table-driven CORDIC, integer only.
    static void SinCos(fixed angle, fixed &sine, fixed &cosine);
    static fixed Sin(fixed angle);
    static fixed Cos(fixed angle);
    static fixed Tan(fixed angle);
    // 8 fractional bits of precision; negative values give 0.
    static fixed Sqrt(fixed value);

    constexpr fixed operator-() const { return fixed(Saturate(-int64_t(m_raw))); }
    constexpr fixed operator+(fixed o) const { return fixed(AddRaw(m_raw, o.m_raw)); }
    constexpr fixed operator-(fixed o) const { return fixed(SubRaw(m_raw, o.m_raw)); }
    constexpr fixed operator*(fixed o) const { return fixed(MulRaw(m_raw, o.m_raw)); }
    constexpr fixed operator/(fixed o) const { return fixed(DivRaw(m_raw, o.m_raw)); }
    constexpr fixed &operator+=(fixed o) { return *this = *this + o; }
    constexpr fixed &operator-=(fixed o) { return *this = *this - o; }
    constexpr fixed &operator*=(fixed o) { return *this = *this * o; }
    constexpr fixed &operator/=(fixed o) { return *this = *this / o; }

    constexpr auto operator<=>(const fixed &) const = default;

    static constexpr int32_t Saturate(int64_t v)
    {
        return v > kMaxRaw ? kMaxRaw : (v < kMinRaw ? kMinRaw : int32_t(v));
    }

private:
    constexpr explicit fixed(int32_t raw) : m_raw(raw) {}

    int32_t m_raw = 0;
};

static_assert(sizeof(fixed) == 4, "fixed values are stored as their raw 32-bit image");

} // namespace lodrin
