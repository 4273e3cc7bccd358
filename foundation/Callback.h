/*
 * Gives a single handler slot value semantics. A plain function, an object with its function, or a
 * ready callable is held on the heap; copying clones it and moving hands it over. Kind, equality
 * and target questions pass through to the held callable, so a filled wrapper compares like its
 * content.
 */
#pragma once
#include "foundation/BoundFunctionHandler.h"
#include "foundation/FunctionHandler.h"
#include "foundation/ICallable.h"

#include <memory>
#include <utility>

namespace lodrin {

template <class Signature>
class Callback;

// Owns at most one callable and is itself a callable that forwards to it.
// An empty callback does nothing when invoked and answers the result's default.
template <class R, class... Args>
class Callback<R(Args...)> final : public detail::ICallable<R(Args...)> {
public:
    using Base = detail::ICallable<R(Args...)>;

    Callback() noexcept = default;
    explicit Callback(std::unique_ptr<Base> target) noexcept : m_target(std::move(target)) {}
    explicit Callback(R (*function)(Args...))
        : m_target(std::make_unique<detail::FunctionHandler<R(Args...)>>(function))
    {
    }
    template <class Object, class Function>
    Callback(Object *object, Function function)
        : m_target(std::make_unique<detail::BoundFunctionHandler<R(Args...), Object, Function>>(object, function))
    {
    }

    Callback(const Callback &other) : m_target(other.m_target ? other.m_target->clone() : nullptr) {}
    Callback(Callback &&other) noexcept = default;

    Callback &operator=(const Callback &other)
    {
        // The clone is complete before the old target is released, so a clone that throws leaves
        // this callback unchanged.
        if (this != &other)
            m_target = other.m_target ? other.m_target->clone() : nullptr;
        return *this;
    }
    Callback &operator=(Callback &&other) noexcept = default;

    // The new callable is stored before the previous one is deleted.
    Callback &operator=(std::unique_ptr<Base> target) noexcept
    {
        m_target = std::move(target);
        return *this;
    }

    void reset() noexcept { m_target.reset(); }
    bool empty() const noexcept { return !m_target; }
    explicit operator bool() const noexcept { return m_target != nullptr; }
    Base *get() const noexcept { return m_target.get(); }

    R invoke(Args... args) override
    {
        // R() is valid for void too, so one body serves both kinds of signature.
        if (!m_target)
            return R();
        return m_target->invoke(std::forward<Args>(args)...);
    }

    std::unique_ptr<Base> clone() const override { return std::make_unique<Callback>(*this); }

    int kind() const override { return m_target ? m_target->kind() : -1; }

    // An empty callback equals nothing, not even itself.
    bool equals(const Base &other) const override { return m_target && m_target->equals(other); }

    // Nested callbacks unwrap down to the innermost callable. An empty one answers itself, so the
    // reference is valid either way.
    const Base &target() const override { return m_target ? m_target->target() : *this; }

private:
    std::unique_ptr<Base> m_target;
};

} // namespace lodrin
