#pragma once
// Places the favourites carousel's items on an ellipse: an angle in degrees gives
// a point, in the panel's own fixed-point arithmetic.
#include <cstdint>

#include "foundation/Fixed.h"

namespace Trelin::Operator::Krel::Pentara {

class Ellipse {
public:
    // Radii and centre keep their whole parts (rounded down).
    Ellipse(lodrin::fixed radiusX, lodrin::fixed radiusY);

    void SetCenter(lodrin::fixed x, lodrin::fixed y);
    lodrin::fixed GetPosX(lodrin::fixed angle) const;
    lodrin::fixed GetPosY(lodrin::fixed angle) const;

    // The panel's product: the larger factor halved first, 64-bit, low 32 bits kept.
    static std::int32_t Multiply(std::int32_t u, std::int32_t v);
    // The angle's whole degrees as the panel's radians: a * 3.14/180 - 3.14.
    static lodrin::fixed Radians(lodrin::fixed angle);

    static void *s_pvSwigType;

private:
    std::int32_t m_centerX = 0, m_centerY = 0, m_radiusX = 0, m_radiusY = 0;
};

} // namespace Trelin::Operator::Krel::Pentara
