#pragma once
#include "foundation/CallableBase.h"

#include <memory>

namespace lodrin::detail {

// What `kind` answers; callables of different kinds are never equal.
enum CallableKind : int {
    KindFunction = 0,
    KindBoundFunction = 1,
    KindScriptFunction = 2,
    KindEvent = 3,
};

template <class Signature>
class ICallable;

template <class R, class... Args>
class ICallable<R(Args...)> : public CallableBase {
public:
    using Signature = R(Args...);
    using Result = R;

    virtual R invoke(Args... args) = 0;
    virtual std::unique_ptr<ICallable> clone() const = 0;
    virtual int kind() const = 0;
    // True when `other` stands for the same target.
    virtual bool equals(const ICallable &other) const = 0;

    // The callable that really stands behind this one: a holder answers its held
    // callable, so that equality never compares a holder with its contents' class.
    virtual const ICallable &target() const { return *this; }
};

} // namespace lodrin::detail
