#pragma once
#include "foundation/ICallable.h"

#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

namespace lodrin::detail {

template <class Signature, class Object, class Function>
class BoundFunctionHandler;

// An object and a function for it: a member function of the object, or a plain
// function taking the object first. The object is not owned: whoever connects it
// disconnects it before the object goes away.
template <class R, class... Args, class Object, class Function>
class BoundFunctionHandler<R(Args...), Object, Function> final : public ICallable<R(Args...)> {
public:
    using Base = ICallable<R(Args...)>;

    BoundFunctionHandler(Object *object, Function function) noexcept : m_object(object), m_function(function) {}

    R invoke(Args... args) override
    {
        return std::invoke(m_function, m_object, std::forward<Args>(args)...);
    }

    std::unique_ptr<Base> clone() const override
    {
        return std::make_unique<BoundFunctionHandler>(m_object, m_function);
    }

    int kind() const override { return KindBoundFunction; }

    bool equals(const Base &other) const override
    {
        const Base &o = other.target();
        if (o.kind() != KindBoundFunction || typeid(o) != typeid(*this))
            return false;
        const auto &bound = static_cast<const BoundFunctionHandler &>(o);
        return bound.m_object == m_object && bound.m_function == m_function;
    }

private:
    Object *m_object;
    Function m_function;
};

} // namespace lodrin::detail
