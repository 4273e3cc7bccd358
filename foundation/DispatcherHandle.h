#pragma once
// A reference to a CThreadDispatcher that knows when the dispatcher is gone.
// Objects that outlive, or may outlive, the dispatcher they post to hold one of
// these instead of the dispatcher's address: a post or cancel through it reaches
// the dispatcher it was taken from while that one lives, and nothing once it has
// been destroyed, even when a new dispatcher now sits at the same address.
//
// The dispatcher's destructor waits for a post or cancel through a handle that is
// under way, so none reaches a dispatcher being destroyed.
#include <cstdint>
#include <functional>
#include <memory>

class CThreadDispatcher;

class DispatcherHandle {
public:
    // Refers to no dispatcher: posts and cancels do nothing.
    DispatcherHandle() = default;

    // Posts to the dispatcher; false, dropping the callable, once it is gone.
    bool Post(uint32_t dispatchId, std::function<void()> callable) const;
    // False once the dispatcher is gone (there is then nothing to cancel).
    bool CancelAll(uint32_t dispatchId) const;
    // A fresh id of the dispatcher's, or 0 once it is gone.
    uint32_t NewDispatchId() const;
    bool IsAlive() const;

private:
    friend class CThreadDispatcher;
    struct Life;
    explicit DispatcherHandle(std::shared_ptr<Life> life) : m_life(std::move(life)) {}

    // Runs the action with the dispatcher held alive; false when it is gone.
    template <class Action>
    bool WithDispatcher(Action &&action) const;

    std::shared_ptr<Life> m_life;
};
