#pragma once
// An event that costs one pointer until something connects to it. Scene objects
// carry dozens of events and properties of which few are ever listened to, so the
// handler list (and, for properties, whatever else only animation or listening
// needs: the Extra) lives in a body made on first use and kept from then on.
// Behaves as lodrin::event in everything a caller or a script can see: order,
// refusal of equal handlers, removal and destruction while firing.
#include "foundation/Event.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tavra {

namespace detail {
struct NoExtra {};
} // namespace detail

template <class Signature, class Extra>
class LazyEventBase;

template <class R, class... Args, class Extra>
class LazyEventBase<R(Args...), Extra> {
public:
    using Event = lodrin::event<R(Args...)>;
    using Handler = typename Event::Handler;
    using ExtraType = std::conditional_t<std::is_void_v<Extra>, detail::NoExtra, Extra>;

    LazyEventBase() noexcept = default;
    // As an event's copy: clones of the connected handlers; the Extra starts afresh.
    LazyEventBase(const LazyEventBase &other)
    {
        if (other.m_body && other.m_body->event.HasHandlers())
            m_body.reset(new Body{Event(other.m_body->event), {}, nullptr});
    }
    // As an event's assignment: the other's handlers replace these (retired
    // only, when this one is firing); the Extra stays.
    LazyEventBase &operator=(const LazyEventBase &other)
    {
        if (this == &other)
            return *this;
        if (other.m_body && other.m_body->event.HasHandlers())
            Ensure() = other.m_body->event;
        else
            Reset();
        return *this;
    }
    ~LazyEventBase() = default;

    // The event once made; null before.
    Event *Get() const noexcept { return m_body ? &m_body->event : nullptr; }
    Event &Ensure()
    {
        if (!m_body)
            m_body.reset(new Body);
        return m_body->event;
    }
    ExtraType *GetExtra() const noexcept { return m_body ? &m_body->extra : nullptr; }
    ExtraType &EnsureExtra()
    {
        Ensure();
        return m_body->extra;
    }
    // Null when memory runs out.
    ExtraType *TryEnsureExtra() noexcept
    {
        if (!m_body)
            m_body.reset(new (std::nothrow) Body);
        return m_body ? &m_body->extra : nullptr;
    }

    // One pointer the owner keeps here (aligned to at least 2 bytes): held in
    // the slot until the body exists, then in the body. Copies do not take it.
    void *GetOwnerData() const noexcept { return m_body.GetOwnerData(); }
    void SetOwnerData(void *data) noexcept { m_body.SetOwnerData(data); }

    // Drops every handler (retires them while firing). The event itself stays:
    // scripts may hold its face; so does the storage of its script handlers, for
    // a script that connects them again.
    void Reset()
    {
        if (m_body)
            m_body->event.Clear();
    }

    bool AddHandler(std::unique_ptr<Handler> handler)
    {
        if (!handler)
            return false;
        return Ensure().AddHandler(std::move(handler));
    }
    void RemoveHandler(const Handler &probe)
    {
        if (m_body)
            m_body->event.RemoveHandler(probe);
    }

    bool HasHandlers() const noexcept { return m_body && m_body->event.HasHandlers(); }
    std::size_t HandlerCount() const noexcept { return m_body ? m_body->event.HandlerCount() : 0; }
    bool IsFiring() const noexcept { return m_body && m_body->event.IsFiring(); }

    bool Connect(R (*function)(Args...)) { return Ensure().Connect(function); }
    void Disconnect(R (*function)(Args...))
    {
        if (m_body)
            m_body->event.Disconnect(function);
    }
    template <class Object, class Function>
    bool Connect(Object *object, Function function)
    {
        return Ensure().Connect(object, function);
    }
    template <class Object, class Function>
    void Disconnect(Object *object, Function function)
    {
        if (m_body)
            m_body->event.Disconnect(object, function);
    }

    // The handlers may destroy this object: nothing here is touched after the call.
    R invoke(Args... args)
    {
        if constexpr (std::is_void_v<R>) {
            if (m_body)
                m_body->event.invoke(std::forward<Args>(args)...);
        } else {
            if (!m_body)
                return R();
            return m_body->event.invoke(std::forward<Args>(args)...);
        }
    }
    template <class Out = R>
        requires(!std::is_void_v<Out> && std::is_same_v<Out, R>)
    void invoke(Out &result, Args... args)
    {
        if (m_body)
            m_body->event.invoke(result, std::forward<Args>(args)...);
    }

protected:
    struct Body {
        Event event;
        ExtraType extra;
        void *ownerData = nullptr;
    };

    // The body, or before it exists the owner's pointer with the low bit set.
    class Slot {
    public:
        Slot() noexcept = default;
        Slot(const Slot &) = delete;
        Slot &operator=(const Slot &) = delete;
        ~Slot() { delete get(); }

        Body *get() const noexcept { return (m_bits & 1) ? nullptr : reinterpret_cast<Body *>(m_bits); }
        explicit operator bool() const noexcept { return get() != nullptr; }
        Body *operator->() const noexcept { return get(); }
        // Takes a new body in place of none; a null one (out of memory) changes nothing.
        void reset(Body *body) noexcept
        {
            if (!body)
                return;
            body->ownerData = GetOwnerData();
            m_bits = reinterpret_cast<uintptr_t>(body);
        }

        void *GetOwnerData() const noexcept
        {
            if (m_bits & 1)
                return reinterpret_cast<void *>(m_bits & ~uintptr_t(1));
            return m_bits ? get()->ownerData : nullptr;
        }
        void SetOwnerData(void *data) noexcept
        {
            if (Body *body = get())
                body->ownerData = data;
            else
                m_bits = data ? (reinterpret_cast<uintptr_t>(data) | 1) : 0;
        }

    private:
        uintptr_t m_bits = 0;
    };

    Slot m_body;
};

// An object's event: one pointer until first used. Its script face is the event
// made on first access.
template <class Signature>
class LazyEvent final : public LazyEventBase<Signature, void> {
public:
    lodrin::detail::ILuaEvent &GetScriptFace() { return this->Ensure(); }
    operator lodrin::detail::ILuaEvent &() { return this->Ensure(); }
};

// A property's change event: itself the script face, and the holder of the
// property's Extra.
template <class Signature, class Extra>
class PropertyEvent;

template <class R, class... Args, class Extra>
class PropertyEvent<R(Args...), Extra> final : public LazyEventBase<R(Args...), Extra>,
                                               public lodrin::detail::ILuaEvent {
public:
    PropertyEvent() noexcept = default;
    PropertyEvent(const PropertyEvent &) = default;
    PropertyEvent &operator=(const PropertyEvent &) = default;
    ~PropertyEvent() = default;

    lodrin::detail::ILuaEvent &GetScriptFace() noexcept { return *this; }

    void connect(lodrin::LuaObjectRef function, lodrin::LuaObjectRef self) override
    {
        if (function)
            this->Ensure().connect(std::move(function), std::move(self));
    }
    void connect(lodrin::LuaObjectRef function) override
    {
        if (function)
            this->Ensure().connect(std::move(function));
    }
    void disconnect(lodrin::LuaObjectRef function, lodrin::LuaObjectRef self) override
    {
        if (this->m_body)
            this->m_body->event.disconnect(std::move(function), std::move(self));
    }
    void disconnect(lodrin::LuaObjectRef function) override
    {
        if (this->m_body)
            this->m_body->event.disconnect(std::move(function));
    }
};

} // namespace tavra
