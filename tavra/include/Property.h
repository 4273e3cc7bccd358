#pragma once
// A typed, animatable attribute of movie content: a value, its change event,
// keyframes loaded from the document and an optional running interpolation.
// Everything but the value is made on first use.
#include "foundation/LuaObjectRef.h"
#include "tavra/include/EngineEvents.h"
#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/InterpolationState.h"
#include "tavra/include/KeyframeTrack.h"
#include "tavra/include/LazyEvent.h"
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

// What a property needs only once it is listened to or animated: its keyframes,
// its interpolation run and the record that tells a step whether the property
// survived a callback. Made together with the change event's handler list.
template <class T, class Interpolation>
struct PropertyAnimation {
    KeyframeTrack<T, Interpolation> track;
    // Kept once made, so that later runs do not allocate; `running` tells.
    std::unique_ptr<InterpolationState<T>> interpolation;
    bool running = false;
    PropertyLiveness liveness;
};

template <class T, class Interpolation>
class Property : public PropertyBase {
public:
    using Value = T;
    using Track = KeyframeTrack<T, Interpolation>;
    using State = InterpolationState<T>;
    using Animation = PropertyAnimation<T, Interpolation>;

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
        Notify();
    }

    Track &GetKeyframeTrack() { return OnValueChanged.EnsureExtra().track; }
    const Track &GetKeyframeTrack() const noexcept
    {
        static const Track empty;
        const Animation *animation = OnValueChanged.GetExtra();
        return animation ? animation->track : empty;
    }
    const State *GetInterpolationState() const noexcept
    {
        const Animation *animation = OnValueChanged.GetExtra();
        return animation && animation->running ? animation->interpolation.get() : nullptr;
    }

    // Starts the run, or restarts the running one with these arguments (its
    // callback is then never called). The first step is taken by the next Update.
    void Interpolate(const T &from, const T &to, int32_t duration, int32_t delay, int32_t easing,
                     lodrin::LuaObjectRef callback = {}, lodrin::LuaObjectRef argument = {})
        requires kInterpolatable<T>
    {
        Animation *animation = OnValueChanged.TryEnsureExtra();
        if (!animation)
            return;
        if (!animation->interpolation) {
            animation->interpolation.reset(new (std::nothrow) State);
            if (!animation->interpolation)
                return;
        }
        animation->running = true;
        Count();
        State &state = *animation->interpolation;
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
        if (Animation *animation = OnValueChanged.GetExtra())
            StopRun(*animation);
        Uncount();
    }

    void SetAnimationCounter(PropertyAnimationCount *counter) override { OnValueChanged.SetOwnerData(counter); }

    void Update(UpdateContext &context, int32_t frame) override
    {
        Animation *animation = OnValueChanged.GetExtra();
        if (!animation)
            return;
        if (animation->running) {
            StepInterpolation(context, *animation);
            return;
        }
        if (m_animated && animation->track.GetValueAtFrame(frame, m_value))
            Notify();
    }

    bool Load(IDeserializerNode &node) override
    {
        if (m_animatable) {
            bool animated = false;
            if (node.GetValue(NameHash(u"Animated"), animated) && m_animated != animated) {
                m_animated = animated;
                ForgetActive();
            }
        }
        if (m_animated) {
            if (!GetKeyframeTrack().LoadKeyframes(node))
                return false;
            CountKeyframes();
        } else {
            T value = m_value;
            if (!ReadPropertyValue(node, NameHash(u"Value"), value))
                return false;
            m_value = std::move(value);
        }
        Notify();
        return true;
    }

protected:
    void Assign(const T &value)
    {
        if (m_value == value)
            return;
        m_value = value;
        Notify();
    }

    PropertyAnimationCount *GetAnimationCounter() const override
    {
        return static_cast<PropertyAnimationCount *>(OnValueChanged.GetOwnerData());
    }

    // Runs before the change event's handlers on every change: the owner's own
    // follow-up, which then needs no handler (and no handler list) of its own.
    virtual void OnNotify() {}
    void Notify()
    {
        NoteChange();
        OnNotify();
        OnValueChanged.invoke(m_value);
    }

    T m_value;

public:
    PropertyEvent<void(const T &), Animation> OnValueChanged;

private:
    static void StopRun(Animation &animation)
    {
        animation.running = false;
        if (State *state = animation.interpolation.get()) {
            state->callback = lodrin::LuaObjectRef();
            state->argument = lodrin::LuaObjectRef();
        }
    }

    void StepInterpolation(UpdateContext &context, Animation &animation)
    {
        State &state = *animation.interpolation;
        if (state.delay > 0 && --state.delay > 0) {
            context.UpdateRequested = true;
            return;
        }
        if (state.elapsed <= state.duration && state.duration != 0) {
            Track::Interpolate(state.elapsed, state.duration, state.from, state.to, state.easing, m_value);
            ++state.elapsed;
            context.UpdateRequested = true;
            Notify();
            return;
        }
        m_value = state.to;
        const lodrin::LuaObjectRef callback = std::move(state.callback);
        const lodrin::LuaObjectRef argument = std::move(state.argument);
        StopRun(animation);
        Uncount();
        if (callback.GetType() == LUA_TFUNCTION) {
            // The callback may delete the property's owner, and the property with it.
            PropertyLiveness::Scope scope(animation.liveness);
            CallScriptCallback(callback, argument);
            if (!scope.IsAlive())
                return;
        }
        Notify();
    }
};

} // namespace tavra
