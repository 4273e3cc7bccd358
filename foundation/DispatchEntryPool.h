#pragma once
// Spare blocks for the dispatcher's queue entries. A dispatcher that runs one
// entry and takes the next every frame would otherwise give a block back to the
// heap and take a new one each time; the pool keeps what the queue gave back
// (up to a bound) and hands it out again. Blocks of any other size go straight
// to the heap. Not locked: the dispatcher touches it only under its queue lock.
#include <cstddef>
#include <new>

class DispatchEntryPool {
public:
    explicit DispatchEntryPool(size_t maxSpare = 64) noexcept : m_maxSpare(maxSpare) {}
    ~DispatchEntryPool();
    DispatchEntryPool(const DispatchEntryPool &) = delete;
    DispatchEntryPool &operator=(const DispatchEntryPool &) = delete;

    // The pooled size is that of the first single-object request: the queue's
    // entry nodes, which the queue's first allocation already has.
    void *Allocate(size_t bytes);
    void Deallocate(void *block, size_t bytes) noexcept;

    size_t GetSpareCount() const noexcept { return m_spareCount; }
    size_t GetBlockSize() const noexcept { return m_blockSize; }

private:
    struct Spare {
        Spare *next;
    };

    size_t m_maxSpare;
    size_t m_blockSize = 0;
    size_t m_spareCount = 0;
    Spare *m_spares = nullptr;
};

// The queue container's allocator: single objects through the pool, arrays
// (the hash buckets) from the heap.
template <class T>
class DispatchEntryAllocator {
public:
    using value_type = T;
    using pointer = T *;
    using const_pointer = const T *;
    using reference = T &;
    using const_reference = const T &;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    template <class U>
    struct rebind {
        using other = DispatchEntryAllocator<U>;
    };

    explicit DispatchEntryAllocator(DispatchEntryPool *pool) noexcept : m_pool(pool) {}
    template <class U>
    DispatchEntryAllocator(const DispatchEntryAllocator<U> &other) noexcept : m_pool(other.GetPool())
    {
    }

    T *allocate(size_t n)
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        if (n == 1)
            return static_cast<T *>(m_pool->Allocate(sizeof(T)));
        return static_cast<T *>(::operator new(n * sizeof(T)));
    }
    void deallocate(T *p, size_t n) noexcept
    {
        if (n == 1)
            m_pool->Deallocate(p, sizeof(T));
        else
            ::operator delete(p);
    }

    DispatchEntryPool *GetPool() const noexcept { return m_pool; }

    template <class U>
    bool operator==(const DispatchEntryAllocator<U> &other) const noexcept
    {
        return m_pool == other.GetPool();
    }
    template <class U>
    bool operator!=(const DispatchEntryAllocator<U> &other) const noexcept
    {
        return m_pool != other.GetPool();
    }

private:
    DispatchEntryPool *m_pool;
};
