#pragma once
// Counts the heap blocks a program takes. Every heap block of the process comes
// from mimalloc (operator new and the script runtime alike); the program's own
// definitions below come first in symbol lookup, so they count each block and
// hand the call on. Include this in one source of a program only. Sanitizer
// builds keep their blocks on the C allocator: Counting() is false there.
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace heapcount {

inline std::atomic<long> g_blocks{0};

template <class F>
F Next(const char *name)
{
    static_assert(sizeof(F) == sizeof(void *));
    void *symbol = dlsym(RTLD_NEXT, name);
    F function;
    std::copy_n(reinterpret_cast<const char *>(&symbol), sizeof symbol, reinterpret_cast<char *>(&function));
    return function;
}

// Blocks taken so far.
inline long Blocks() { return g_blocks.load(); }

// Whether the process allocator is the one counted here.
inline bool Counting() { return dlsym(RTLD_NEXT, "mi_malloc") != nullptr; }

} // namespace heapcount

extern "C" {
void *mi_malloc(size_t size)
{
    static auto next = heapcount::Next<void *(*)(size_t)>("mi_malloc");
    heapcount::g_blocks.fetch_add(1, std::memory_order_relaxed);
    return next(size);
}
void *mi_malloc_aligned(size_t size, size_t alignment)
{
    static auto next = heapcount::Next<void *(*)(size_t, size_t)>("mi_malloc_aligned");
    heapcount::g_blocks.fetch_add(1, std::memory_order_relaxed);
    return next(size, alignment);
}
void *mi_realloc(void *p, size_t size)
{
    static auto next = heapcount::Next<void *(*)(void *, size_t)>("mi_realloc");
    if (!p)
        heapcount::g_blocks.fetch_add(1, std::memory_order_relaxed);
    return next(p, size);
}
}
