/*
 * Gives points on an upright ellipse in 16.16 fixed point: the angle becomes radians, and its
 * cosine or sine, scaled by the matching radius, is added to the centre.
 */
#include "operators/pentara/Ellipse.h"

#include "foundation/DebugPrint.h"

namespace Trelin::Operator::Krel::Pentara {

void *Ellipse::s_pvSwigType = nullptr;

namespace {

// Clears the 16 fraction bits, which rounds down: 1.5 gives 1, and -1.5 gives -2.
std::int32_t Whole(lodrin::fixed value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.Raw()) & 0xFFFF0000u);
}

} // namespace

Ellipse::Ellipse(lodrin::fixed radiusX, lodrin::fixed radiusY) : m_radiusX(Whole(radiusX)), m_radiusY(Whole(radiusY))
{
    DebugPrint(u"QxvPentara QxvPentara::Ellipse()");
}

void Ellipse::SetCenter(lodrin::fixed x, lodrin::fixed y)
{
    m_centerX = Whole(x);
    m_centerY = Whole(y);
}

std::int32_t Ellipse::Multiply(std::int32_t u, std::int32_t v)
{
    // The larger factor is halved first, so a shift of 15 completes the 16 that the format needs:
    // 10 times 0.5 is (327680 * 32768) >> 15 = 327680, or 5.
    const std::int64_t product = u > v ? (std::int64_t(u >> 1) * v) >> 15 : (std::int64_t(v >> 1) * u) >> 15;
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(product) & 0xFFFFFFFFu);
}

lodrin::fixed Ellipse::Radians(lodrin::fixed angle)
{
    // Maps degrees 0 to 360 onto -3.14 to 3.14, so 180 gives 0, the point at the centre plus the X
    // radius.
    const double r = angle.ToInt() * 0.017444444444444446 - 3.14;
    return lodrin::fixed::FromFloat(static_cast<float>(r));
}

lodrin::fixed Ellipse::GetPosX(lodrin::fixed angle) const
{
    lodrin::fixed sine, cosine;
    lodrin::fixed::SinCos(Radians(angle), sine, cosine);
    // Added as unsigned, so an overflow wraps instead of being undefined.
    return lodrin::fixed::FromRaw(static_cast<std::int32_t>(static_cast<std::uint32_t>(m_centerX) +
                                                            static_cast<std::uint32_t>(Multiply(m_radiusX, cosine.Raw()))));
}

lodrin::fixed Ellipse::GetPosY(lodrin::fixed angle) const
{
    lodrin::fixed sine, cosine;
    lodrin::fixed::SinCos(Radians(angle), sine, cosine);
    return lodrin::fixed::FromRaw(static_cast<std::int32_t>(static_cast<std::uint32_t>(m_centerY) +
                                                            static_cast<std::uint32_t>(Multiply(m_radiusY, sine.Raw()))));
}

} // namespace Trelin::Operator::Krel::Pentara
