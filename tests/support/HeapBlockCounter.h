#pragma once
// Counts the heap blocks a program takes through the process allocator: operator
// new and the script runtime both take theirs through fast_malloc and fast_realloc,
// called across the library boundary, so the program's own definitions below come
// first in symbol lookup, count each block and hand the call on. Include this in one
// source of a program only. Sanitizer builds leave operator new to the sanitizer:
// Counting() is false there.
#include "tests/support/SanitizerBuild.h"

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
inline bool Counting()
{
#ifdef TRELIN_TEST_SANITIZER_HEAP
    return false;
#else
    return dlsym(RTLD_NEXT, "fast_malloc") != nullptr;
#endif
}

} // namespace heapcount

extern "C" {
void *fast_malloc(size_t size)
{
    static auto next = heapcount::Next<void *(*)(size_t)>("fast_malloc");
    heapcount::g_blocks.fetch_add(1, std::memory_order_relaxed);
    return next(size);
}
void *fast_realloc(void *p, size_t size)
{
    static auto next = heapcount::Next<void *(*)(void *, size_t)>("fast_realloc");
    if (!p)
        heapcount::g_blocks.fetch_add(1, std::memory_order_relaxed);
    return next(p, size);
}
}
