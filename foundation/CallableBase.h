#pragma once

namespace lodrin::detail {

// Root of every callable. The active flag belongs to the event whose handler list
// holds the callable: a handler removed while that event fires stays in the list,
// inactive, until an emission walks past it.
class CallableBase {
public:
    virtual ~CallableBase() = default;

    bool IsActive() const noexcept { return m_active; }
    void SetActive(bool active) noexcept { m_active = active; }

protected:
    CallableBase() noexcept = default;
    // A copy is a new callable: it is not in any list yet.
    CallableBase(const CallableBase &) noexcept {}
    CallableBase &operator=(const CallableBase &) noexcept { return *this; }

private:
    bool m_active = false;
};

} // namespace lodrin::detail
