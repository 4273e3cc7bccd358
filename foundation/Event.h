#pragma once
// The multicast event of native code and scripts alike: an ordered list of owned
// handlers. A handler equal to a connected active one is not added again; one
// removed while the event fires is only deactivated and deleted when an emission
// walks past it; handlers connected during an emission run in it. A script
// handler taken out of the list keeps its storage, emptied of its script values,
// for the next one a script connects: a script that connects its handlers again
// and again (a list row each time it is reused) takes no heap block for them.
#include "foundation/BoundFunctionHandler.h"
#include "foundation/Callback.h"
#include "foundation/FunctionHandler.h"
#include "foundation/ICallable.h"
#include "foundation/ILuaEvent.h"
#include "foundation/ScriptFunctionHandler.h"

#include <cstddef>
#include <iterator>
#include <list>
#include <memory>
#include <type_traits>
#include <utility>

namespace lodrin {

template <class Signature>
class event;

template <class R, class... Args>
class event<R(Args...)> : public detail::ICallable<R(Args...)>, public detail::ILuaEvent {
public:
    using Handler = detail::ICallable<R(Args...)>;
    using ScriptHandler = detail::ScriptFunctionHandler<R(Args...)>;

    event() = default;
    // A copy holds clones of the connected handlers, in order, and no ConnectHook.
    // Handlers removed during a running emission are not connected any more.
    event(const event &other) : m_handlers(CloneConnected(other.m_handlers)) {}
    // Takes clones of the other's connected handlers; keeps its own ConnectHook.
    event &operator=(const event &other)
    {
        if (this == &other)
            return *this;
        List copies = CloneConnected(other.m_handlers);
        if (m_emission) {
            // Walks stand on the current handlers: retire them, do not delete them.
            for (auto &handler : m_handlers)
                handler->SetActive(false);
            m_handlers.splice(m_handlers.end(), copies);
        } else {
            m_handlers.swap(copies);
        }
        return *this;
    }

    ~event()
    {
        ConnectHook.reset();
        if (m_emission) {
            // Destroyed by one of its own handlers: the walks still stand on the
            // list, so it lives on in the outermost emission and they stop.
            Emission *outermost = m_emission;
            for (Emission *e = m_emission; e; e = e->outer) {
                e->eventGone = true;
                outermost = e;
            }
            outermost->orphans = std::move(m_handlers);
            return;
        }
        while (!m_handlers.empty())
            m_handlers.pop_front();
    }

    // Appends the handler unless an equal active one is connected; a refused
    // handler is deleted. ConnectHook learns the new number of list elements.
    bool AddHandler(std::unique_ptr<Handler> handler)
    {
        if (!handler || IsConnected(*handler))
            return false;
        handler->SetActive(true);
        m_handlers.push_back(std::move(handler));
        return Connected();
    }

    // Removes the first handler equal to the probe, an active one before an
    // inactive one; while firing it is only deactivated.
    void RemoveHandler(const Handler &probe)
    {
        auto found = m_handlers.end();
        for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
            if ((*it)->equals(probe)) {
                if ((*it)->IsActive()) {
                    found = it;
                    break;
                }
                if (found == m_handlers.end())
                    found = it;
            }
        }
        if (found == m_handlers.end())
            return;
        if (m_emission)
            (*found)->SetActive(false);
        else
            TakeOut(found);
    }

    // Drops every handler, as assigning an empty event does: while firing they
    // are only retired.
    void Clear()
    {
        if (m_emission) {
            for (auto &handler : m_handlers)
                handler->SetActive(false);
            return;
        }
        while (!m_handlers.empty())
            TakeOut(m_handlers.begin());
    }

    // Inactive handlers waiting for deletion count.
    bool HasHandlers() const noexcept { return !m_handlers.empty(); }
    std::size_t HandlerCount() const noexcept { return m_handlers.size(); }
    bool IsFiring() const noexcept { return m_emission != nullptr; }

    bool Connect(R (*function)(Args...))
    {
        return AddHandler(std::make_unique<detail::FunctionHandler<R(Args...)>>(function));
    }
    void Disconnect(R (*function)(Args...)) { RemoveHandler(detail::FunctionHandler<R(Args...)>(function)); }

    // A member function of the object, or a plain function taking the object first.
    template <class Object, class Function>
    bool Connect(Object *object, Function function)
    {
        return AddHandler(std::make_unique<detail::BoundFunctionHandler<R(Args...), Object, Function>>(object, function));
    }
    template <class Object, class Function>
    void Disconnect(Object *object, Function function)
    {
        RemoveHandler(detail::BoundFunctionHandler<R(Args...), Object, Function>(object, function));
    }

    // Fires the event; a returning event answers the last active handler's result,
    // or the result's default when none ran.
    R invoke(Args... args) override
    {
        if constexpr (std::is_void_v<R>) {
            Walk([&](Handler &handler) { handler.invoke(args...); });
        } else {
            R result = R();
            Walk([&](Handler &handler) { result = handler.invoke(args...); });
            return result;
        }
    }

    // Fires a returning event into the emitter's result variable, which keeps the
    // emitter's default when no active handler runs.
    template <class Out = R>
        requires(!std::is_void_v<Out> && std::is_same_v<Out, R>)
    void invoke(Out &result, Args... args)
    {
        Walk([&](Handler &handler) { result = handler.invoke(args...); });
    }

    std::unique_ptr<Handler> clone() const override { return std::make_unique<event>(*this); }
    int kind() const override { return detail::KindEvent; }
    bool equals(const Handler &other) const override { return &other.target() == this; }

    detail::ILuaEvent &GetScriptFace() noexcept { return *this; }

    void connect(LuaObjectRef function, LuaObjectRef self) override
    {
        if (function)
            AddScriptHandler(MakeScriptHandler(std::move(function), std::move(self)));
    }
    void connect(LuaObjectRef function) override
    {
        if (function)
            AddScriptHandler(MakeScriptHandler(std::move(function), LuaObjectRef()));
    }
    void disconnect(LuaObjectRef function, LuaObjectRef self) override
    {
        RemoveHandler(MakeScriptHandler(std::move(function), std::move(self)));
    }
    void disconnect(LuaObjectRef function) override
    {
        RemoveHandler(MakeScriptHandler(std::move(function), LuaObjectRef()));
    }

    // Told the number of list elements after every successful connection.
    Callback<void(int)> ConnectHook;

private:
    using List = std::list<std::unique_ptr<Handler>>;

    // One walk over the list, linked into the event for its duration (also when a
    // handler throws); nested emissions of the same event chain outward.
    struct Emission {
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
// The destructor unlinks it again before the walk's frame ends.
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        explicit Emission(event &owner) noexcept : owner(owner), outer(owner.m_emission) { owner.m_emission = this; }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
        ~Emission()
        {
            if (!eventGone)
                owner.m_emission = outer;
        }
        Emission(const Emission &) = delete;
        Emission &operator=(const Emission &) = delete;

        event &owner;
        Emission *outer;
        bool eventGone = false;
        List orphans;
    };

    template <class Call>
    void Walk(Call &&call)
    {
        if (m_handlers.empty())
            return;
        Emission emission(*this);
        // Only the outermost walk deletes: an inner one may stand on a handler
        // that an outer walk is still inside.
        const bool outermost = emission.outer == nullptr;
        for (auto it = m_handlers.begin(); it != m_handlers.end();) {
            if (!(*it)->IsActive()) {
                if (outermost)
                    it = TakeOut(it);
                else
                    ++it;
                continue;
            }
            call(**it);
            if (emission.eventGone)
                return;
            ++it;
        }
    }

    static List CloneConnected(const List &handlers)
    {
        List copies;
        for (const auto &handler : handlers) {
            if (!handler->IsActive())
                continue;
            auto copy = handler->clone();
            copy->SetActive(true);
            copies.push_back(std::move(copy));
        }
        return copies;
    }

    // Whether an active handler equal to the probe is connected.
    bool IsConnected(const Handler &probe) const
    {
        for (const auto &existing : m_handlers) {
            if (existing->IsActive() && existing->equals(probe))
                return true;
        }
        return false;
    }

    // After a handler was appended.
    bool Connected()
    {
        if (ConnectHook)
            ConnectHook.invoke(static_cast<int>(m_handlers.size()));
        return true;
    }

    // The handler is compared as it stands (on the stack); only a new one is
    // moved to the heap, into kept storage when there is some.
    bool AddScriptHandler(ScriptHandler handler)
    {
        if (IsConnected(handler))
            return false;
        if (m_kept.empty()) {
            m_handlers.push_back(std::make_unique<ScriptHandler>(std::move(handler)));
        } else {
            static_cast<ScriptHandler &>(*m_kept.front()).TakeValues(handler);
            m_handlers.splice(m_handlers.end(), m_kept, m_kept.begin());
        }
        m_handlers.back()->SetActive(true);
        return Connected();
    }

    // Takes a handler out of the list and answers the next. A script handler's
    // storage is kept, holding no script value, for a later connection: at most
    // as many as were ever connected at once, deleted with the event.
    typename List::iterator TakeOut(typename List::iterator handler)
    {
        auto *script = dynamic_cast<ScriptHandler *>(handler->get());
        if (!script)
            return m_handlers.erase(handler);
        auto next = std::next(handler);
        script->DropValues();
        script->SetActive(false);
        m_kept.splice(m_kept.end(), m_handlers, handler);
        return next;
    }

    static ScriptHandler MakeScriptHandler(LuaObjectRef function, LuaObjectRef self)
    {
        // A value that is not a function gives an inert handler holding nothing.
        if (function.GetType() != LUA_TFUNCTION)
            return ScriptHandler();
        return ScriptHandler(std::move(function), std::move(self));
    }

    List m_handlers;
    // Emptied script handlers waiting to be connected again.
    List m_kept;
    Emission *m_emission = nullptr;
};

} // namespace lodrin

// The signatures of the foundation's and the shell's events, compiled once here.
namespace lodrin {
extern template class event<void()>;
extern template class event<void(bool)>;
extern template class event<void(int)>;
extern template class event<void(int, bool)>;
extern template class event<void(int, int)>;
extern template class event<void(int, int, int)>;
extern template class event<void(out_param<bool>)>;
extern template class event<void(const char16_t *)>;
} // namespace lodrin
