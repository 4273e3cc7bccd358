/*
 * Adapts a plain function pointer to the callable interface. Invoking forwards the arguments to
 * the pointer, and a clone is a separate handler around the same pointer, so it compares equal to
 * its source.
 */
#pragma once
#include "foundation/ICallable.h"

#include <memory>
#include <typeinfo>
#include <utility>

namespace lodrin::detail {

template <class Signature>
class FunctionHandler;

// A plain function.
template <class R, class... Args>
class FunctionHandler<R(Args...)> final : public ICallable<R(Args...)> {
public:
    using Base = ICallable<R(Args...)>;
    using Function = R (*)(Args...);

    explicit FunctionHandler(Function function) noexcept : m_function(function) {}

    R invoke(Args... args) override { return m_function(std::forward<Args>(args)...); }

    std::unique_ptr<Base> clone() const override { return std::make_unique<FunctionHandler>(m_function); }

    int kind() const override { return KindFunction; }

    bool equals(const Base &other) const override
    {
        // A holder is first resolved to the callable it holds. The exact type match must come
        // before the static_cast, which is valid only for this same signature.
        const Base &o = other.target();
        return o.kind() == KindFunction && typeid(o) == typeid(*this) &&
               static_cast<const FunctionHandler &>(o).m_function == m_function;
    }

    Function function() const noexcept { return m_function; }

private:
    Function m_function;
};

} // namespace lodrin::detail
