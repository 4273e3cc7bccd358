#pragma once
// The motion a scrolling list layout keeps between updates: the momentum of a
// fling, worn down by the drag each update, and on x and y an elastic return
// that pulls the offset towards a target. The layout decides when a return
// starts and in what order its spring pulls, dampens and limits; this holds the
// tuning and the state and takes the steps every such layout takes alike.
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3F.h"

namespace tavra {

class TAVRA_API ScrollMotion {
public:
    // Tuning, in percent per update except the two limits.
    float GetDragValue() const noexcept { return m_dragValue; }
    void SetDragValue(float value) noexcept { m_dragValue = value; }
    float GetElasticity() const noexcept { return m_elasticity; }
    void SetElasticity(float value) noexcept { m_elasticity = value; }
    float GetMaxElasticity() const noexcept { return m_maxElasticity; }
    void SetMaxElasticity(float value) noexcept { m_maxElasticity = value; }
    float GetDampenFactor() const noexcept { return m_dampenFactor; }
    void SetDampenFactor(float value) noexcept { m_dampenFactor = value; }
    float GetDampenDistance() const noexcept { return m_dampenDistance; }
    void SetDampenDistance(float value) noexcept { m_dampenDistance = value; }

    bool IsEnabled() const noexcept { return m_enabled; }
    void SetEnabled(bool enabled) noexcept { m_enabled = enabled; }

    const Vector3F &GetMomentum() const noexcept { return m_momentum; }
    Vector3F &Momentum() noexcept { return m_momentum; }
    const Vector3F &GetReturnTarget() const noexcept { return m_elasticTarget; }
    bool IsReturningX() const noexcept { return m_elasticX; }
    bool IsReturningY() const noexcept { return m_elasticY; }

    // A fling or a return still runs.
    bool IsMoving() const noexcept
    {
        return m_elasticX || m_elasticY || m_momentum.x != 0.0f || m_momentum.y != 0.0f;
    }
    bool IsScrolling() const noexcept { return m_enabled && IsMoving(); }

    // Stops the fling and both returns.
    void Clear() noexcept;
    void StartReturnX(float target) noexcept;
    void StartReturnY(float target) noexcept;
    void StartReturns(const Vector3F &target) noexcept;
    void StopReturns() noexcept;
    // Ends the return on y together with the pull it has built up.
    void CancelReturnY() noexcept;

    // Moves the offset by the momentum, then lets the drag wear the momentum down.
    void Advance(Vector3F &offset) noexcept;
    // Puts the offset on the return's target and ends it: float steps alone
    // could stop a hair short for ever.
    void LandX(Vector3F &offset) noexcept;
    void LandY(Vector3F &offset) noexcept;
    // Momentum at rest stops, and a return that has reached its target with no
    // momentum left on its axis ends.
    void Settle(const Vector3F &offset) noexcept;

    // The spring's pieces: the pull towards a target d away, whether d is near
    // enough to dampen, the dampened and the limited momentum.
    float Pull(float distance) const noexcept { return m_elasticity * 0.01f * distance; }
    bool IsWithinDampenDistance(float distance) const noexcept
    {
        return distance >= -m_dampenDistance && distance <= m_dampenDistance;
    }
    float Dampen(float momentum) const noexcept { return momentum * (m_dampenFactor * 0.01f); }
    float Limit(float momentum) const noexcept;

    // Below this a velocity or distance counts as none.
    static bool AtRest(float value) noexcept { return value > -kRest && value < kRest; }

private:
    static constexpr float kRest = 0.01f;

    bool m_enabled = true;
    float m_dragValue = 90.0f;
    float m_elasticity = 30.0f;
    float m_maxElasticity = 50.0f;
    float m_dampenFactor = 35.0f;
    float m_dampenDistance = 100.0f;
    Vector3F m_momentum;
    bool m_elasticX = false;
    bool m_elasticY = false;
    Vector3F m_elasticTarget;
};

} // namespace tavra
