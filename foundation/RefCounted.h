#pragma once
// The intrusive reference-counted root of objects shared between native code
// and scripts. Held through boost::intrusive_ptr; the object deletes itself
// (through its virtual destructor) when the last reference goes.
#include <atomic>
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

class RefCounted {
public:
    RefCounted() noexcept = default;
    // A copy is a new object: it starts unreferenced.
    RefCounted(const RefCounted &) noexcept {}
    RefCounted &operator=(const RefCounted &) noexcept { return *this; }
    virtual ~RefCounted() = default;

    std::int32_t GetRefCount() const noexcept { return m_refCount.load(std::memory_order_acquire); }

private:
    friend void intrusive_ptr_add_ref(const RefCounted *object) noexcept;
    friend void intrusive_ptr_release(const RefCounted *object) noexcept;

    mutable std::atomic<std::int32_t> m_refCount{0};
};

inline void intrusive_ptr_add_ref(const RefCounted *object) noexcept
{
    object->m_refCount.fetch_add(1, std::memory_order_relaxed);
}

inline void intrusive_ptr_release(const RefCounted *object) noexcept
{
    if (object->m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete object;
}
