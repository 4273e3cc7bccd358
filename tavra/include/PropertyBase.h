#pragma once

#include "tavra/include/PropertyLiveness.h"
#include "tavra/include/TavraExport.h"

#include <atomic>
#include <cstdint>

namespace lodrin {
class LuaObjectRef;
}

namespace tavra {

class IDeserializerNode;
class UpdateContext;

// What the properties of a list tell it of their animation: how many keyframed
// loads and running interpolations it holds, and which of its properties do
// something in an update (by index, 0 while unknown). A property that starts,
// stops or loads clears the set; the list finds it again when it next needs it.
struct PropertyAnimationCount {
    int32_t animating = 0;
    uint32_t active = 0;
};

// What a property list knows of every property type: loading from a document
// entry, the per-update animation step and the animation bookkeeping.
class TAVRA_API PropertyBase {
public:
    PropertyBase() = default;
    // A copy keeps the animatable flag only: it belongs to no list and animates nothing.
    PropertyBase(const PropertyBase &other) noexcept : m_animatable(other.m_animatable) {}
    PropertyBase &operator=(const PropertyBase &) noexcept { return *this; }
    virtual ~PropertyBase() = default;

    virtual bool IsAnimated() const { return m_animated; }
    bool IsAnimatable() const { return m_animatable; }
    void SetAnimatable(bool animatable) { m_animatable = animatable; }
    // The counter of the list that registered the property; kept by the classes
    // that animate.
    virtual void SetAnimationCounter(PropertyAnimationCount *) {}

    // Lists call it only for active properties: an update of any other does nothing.
    virtual void Update(UpdateContext &context, int32_t frame) = 0;
    bool IsActive() const noexcept { return m_counted || m_animated; }
    // Reads the property's "Property" entry; the result is informational only.
    virtual bool Load(IDeserializerNode &node) = 0;

    // Whether a running interpolation is included in the list's counter.
    bool IsCounted() const { return m_counted; }

    // Changes of every property of the engine, counted: what a frame shows is held
    // in properties, so a movie that saw the count move since it last drew (or asked
    // to) has something new to show. Wraps; only equality means anything.
    static uint32_t ChangeCount() noexcept { return s_changes.load(std::memory_order_relaxed); }

protected:
    // Every subclass's change notification calls it. Not a read-modify-write: a
    // change made on another thread at the same moment may count once for two,
    // which still moves the count.
    static void NoteChange() noexcept
    {
        s_changes.store(s_changes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    virtual PropertyAnimationCount *GetAnimationCounter() const { return nullptr; }

    void Count()
    {
        if (!m_counted) {
            m_counted = true;
            if (PropertyAnimationCount *counter = GetAnimationCounter()) {
                ++counter->animating;
                counter->active = 0;
            }
        }
    }
    void Uncount()
    {
        if (m_counted) {
            m_counted = false;
            if (PropertyAnimationCount *counter = GetAnimationCounter()) {
                --counter->animating;
                counter->active = 0;
            }
        }
    }
    void CountKeyframes()
    {
        if (PropertyAnimationCount *counter = GetAnimationCounter()) {
            ++counter->animating;
            counter->active = 0;
        }
    }
    // The animated flag changed outside Count and CountKeyframes.
    void ForgetActive()
    {
        if (PropertyAnimationCount *counter = GetAnimationCounter())
            counter->active = 0;
    }

    // Calls the script function with the argument (nil when empty) in protected
    // mode; an error is reported by the script host.
    static void CallScriptCallback(const lodrin::LuaObjectRef &callback, const lodrin::LuaObjectRef &argument);

    // A property that follows its owner (the owner reacts to every change) finds
    // it at this distance below itself, in place of a pointer; 0 follows nothing.
    // Owners keep their followed properties within their own object.
    uint16_t OwnerDistance() const noexcept { return m_ownerDistance; }
    void SetOwnerDistance(const void *owner) noexcept
    {
        m_ownerDistance = owner ? static_cast<uint16_t>(reinterpret_cast<const char *>(this) -
                                                        reinterpret_cast<const char *>(owner))
                                : 0;
    }
    template <class Owner>
    Owner *DistantOwner() const noexcept
    {
        return reinterpret_cast<Owner *>(const_cast<char *>(reinterpret_cast<const char *>(this)) - m_ownerDistance);
    }

    // Packed into the bytes that the vtable pointer leaves before the value.
    bool m_animatable : 1 = false;
    bool m_animated : 1 = false;
    bool m_counted : 1 = false;
    // Free for the owner's own use beside the distance.
    bool m_ownerMark : 1 = false;

private:
    static std::atomic<uint32_t> s_changes;
    uint16_t m_ownerDistance = 0;
};

// A property whose owner reacts to every change: the owner's member runs first
// on every change while the owner follows it, with no handler of the owner in
// the property's event. The owner holds the property within its own object.
template <class P, class Owner, void (Owner::*Changed)()>
class OwnerFollowedProperty final : public P {
public:
    using P::P;
    using P::operator=;
    void Follow(Owner *owner) noexcept { this->SetOwnerDistance(owner); }
    bool IsFollowed() const noexcept { return this->OwnerDistance() != 0; }

protected:
    void OnNotify() override
    {
        if (this->OwnerDistance())
            (this->template DistantOwner<Owner>()->*Changed)();
    }
};

} // namespace tavra
