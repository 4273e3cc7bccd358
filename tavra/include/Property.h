#pragma once
// A typed, animatable attribute of movie content: a value, its change event,
// keyframes loaded from the document and an optional running interpolation.
#include "foundation/LuaObjectRef.h"
#include "tavra/include/EngineEvents.h"
#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/InterpolationState.h"
#include "tavra/include/KeyframeTrack.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/PropertyBase.h"
#include "tavra/include/PropertyValueReader.h"
#include "tavra/include/UpdateContext.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace tavra {

// The value types that native code and scripts may interpolate.
template <class T>
inline constexpr bool kInterpolatable = false;
template <>
inline constexpr bool kInterpolatable<lodrin::fixed> = true;
template <>
inline constexpr bool kInterpolatable<Vector2> = true;
template <>
inline constexpr bool kInterpolatable<Vector3> = true;
template <>
inline constexpr bool kInterpolatable<RectF> = true;

template <class T, class Interpolation>
class Property : public PropertyBase {
public:
    using Value = T;
    using Track = KeyframeTrack<T, Interpolation>;
    using State = InterpolationState<T>;

    Property() : m_value() {}
    explicit Property(const T &initial) : m_value(initial) {}
    // The copy has the value and the animatable flag; no keyframes, no running
    // interpolation and no handlers of the original.
    Property(const Property &other) : PropertyBase(other), m_value(other.m_value) {}
    ~Property() override = default;

    // Stores and fires only when the value differs.
    Property &operator=(const Property &other)
    {
        if (this != &other)
            Assign(other.m_value);
        return *this;
    }
    Property &operator=(const T &value)
    {
        Assign(value);
        return *this;
    }

    T Get() const { return m_value; }
    const T &GetRef() const noexcept { return m_value; }
    // Stores and fires, equal or not.
    void Set(const T &value)
    {
        m_value = value;
        OnValueChanged.invoke(m_value);
    }

    Track &GetKeyframeTrack() noexcept { return m_track; }
    const Track &GetKeyframeTrack() const noexcept { return m_track; }
    const State *GetInterpolationState() const noexcept { return m_interpolation.get(); }

    // Starts the run, or restarts the running one with these arguments (its
    // callback is then never called). The first step is taken by the next Update.
    void Interpolate(const T &from, const T &to, int32_t duration, int32_t delay, int32_t easing,
                     lodrin::LuaObjectRef callback = {}, lodrin::LuaObjectRef argument = {})
        requires kInterpolatable<T>
    {
        if (!m_interpolation) {
            m_interpolation.reset(new (std::nothrow) State);
            if (!m_interpolation)
                return;
        }
        Count();
        State &state = *m_interpolation;
        state.from = from;
        state.to = to;
        state.duration = duration;
        state.delay = delay;
        state.elapsed = 0;
        state.easing = easing;
        state.callback = std::move(callback);
        state.argument = std::move(argument);
    }

    // Stops the run where it stands: no callback, no event.
    void ClearInterpolate()
        requires kInterpolatable<T>
    {
        m_interpolation.reset();
        Uncount();
    }

    void Update(UpdateContext &context, int32_t frame) override
    {
        if (m_interpolation) {
            StepInterpolation(context);
            return;
        }
        if (m_animated && m_track.GetValueAtFrame(frame, m_value))
            OnValueChanged.invoke(m_value);
    }

    bool Load(IDeserializerNode &node) override
    {
        if (m_animatable) {
            bool animated = false;
            if (node.GetValue(NameHash(u"Animated"), animated))
                m_animated = animated;
        }
        if (m_animated) {
            if (!m_track.LoadKeyframes(node))
                return false;
            CountKeyframes();
        } else {
            T value = m_value;
            if (!ReadPropertyValue(node, NameHash(u"Value"), value))
                return false;
            m_value = std::move(value);
        }
        OnValueChanged.invoke(m_value);
        return true;
    }

    ValueChangedEvent<T> OnValueChanged;

protected:
    void Assign(const T &value)
    {
        if (m_value == value)
            return;
        m_value = value;
        OnValueChanged.invoke(m_value);
    }

    T m_value;

private:
    void StepInterpolation(UpdateContext &context)
    {
        State &state = *m_interpolation;
        if (state.delay > 0 && --state.delay > 0) {
            context.UpdateRequested = true;
            return;
        }
        if (state.elapsed <= state.duration && state.duration != 0) {
            Track::Interpolate(state.elapsed, state.duration, state.from, state.to, state.easing, m_value);
            ++state.elapsed;
            context.UpdateRequested = true;
            OnValueChanged.invoke(m_value);
            return;
        }
        m_value = state.to;
        const lodrin::LuaObjectRef callback = std::move(state.callback);
        const lodrin::LuaObjectRef argument = std::move(state.argument);
        m_interpolation.reset();
        Uncount();
        if (callback.GetType() == LUA_TFUNCTION) {
            // The callback may delete the property's owner, and the property with it.
            PropertyLiveness::Scope scope(m_liveness);
            CallScriptCallback(callback, argument);
            if (!scope.IsAlive())
                return;
        }
        OnValueChanged.invoke(m_value);
    }

    Track m_track;
    std::unique_ptr<State> m_interpolation;
};

} // namespace tavra
