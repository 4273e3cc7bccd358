/*
 * Holds the momentum and the elastic return of a scrolled offset, each axis able to return on its
 * own. The caller owns the offset: Advance moves it by the momentum, the Land methods put it on
 * the target, and Settle only ends what has come to rest.
 */
#include "tavra/include/ScrollMotion.h"

#include <algorithm>

namespace tavra {

void ScrollMotion::Clear() noexcept
{
    m_momentum = Vector3F();
    StopReturns();
}

void ScrollMotion::StartReturnX(float target) noexcept
{
    m_elasticX = true;
    m_elasticTarget.x = target;
}

void ScrollMotion::StartReturnY(float target) noexcept
{
    m_elasticY = true;
    m_elasticTarget.y = target;
}

void ScrollMotion::StartReturns(const Vector3F &target) noexcept
{
    m_elasticTarget = target;
    m_elasticX = true;
    m_elasticY = true;
}

void ScrollMotion::StopReturns() noexcept
{
    m_elasticX = false;
    m_elasticY = false;
}

void ScrollMotion::CancelReturnY() noexcept
{
    // Without a return in progress the momentum is left alone.
    if (!m_elasticY)
        return;
    m_elasticY = false;
    m_momentum.y = 0.0f;
}

void ScrollMotion::Advance(Vector3F &offset) noexcept
{
    offset += m_momentum;
    // The drag value is the percentage kept per step: at 90, a momentum of 10 becomes 9, then 8.1.
    m_momentum *= m_dragValue * 0.01f;
}

void ScrollMotion::LandX(Vector3F &offset) noexcept
{
    offset.x = m_elasticTarget.x;
    m_momentum.x = 0.0f;
    m_elasticX = false;
}

void ScrollMotion::LandY(Vector3F &offset) noexcept
{
    offset.y = m_elasticTarget.y;
    m_momentum.y = 0.0f;
    m_elasticY = false;
}

void ScrollMotion::Settle(const Vector3F &offset) noexcept
{
    if (AtRest(m_momentum.x))
        m_momentum.x = 0.0f;
    if (AtRest(m_momentum.y))
        m_momentum.y = 0.0f;
    // The exact comparison with zero works because small momentum was just set to zero above.
    if (m_elasticX && offset.x == m_elasticTarget.x && m_momentum.x == 0.0f)
        m_elasticX = false;
    if (m_elasticY && offset.y == m_elasticTarget.y && m_momentum.y == 0.0f)
        m_elasticY = false;
}

float ScrollMotion::Limit(float momentum) const noexcept
{
    return std::clamp(momentum, -m_maxElasticity, m_maxElasticity);
}

} // namespace tavra
