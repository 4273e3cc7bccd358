// The process allocator: fast_* on mimalloc, with global operator new and delete
// routed through it so that the whole program shares one heap.
#include "platform/script/Script.h"

#include <mimalloc.h>

#include <new>

extern "C" {

void *fast_malloc(size_t bytes) { return mi_malloc(bytes); }
void *fast_realloc(void *p, size_t bytes) { return mi_realloc(p, bytes); }
void fast_free(void *p) { mi_free(p); }
void fast_compact() { mi_collect(true); }

}

namespace platform::script {

bool IsFastBlock(const void *p) { return p != nullptr && mi_is_in_heap_region(p); }

} // namespace platform::script

namespace {

void *AllocateOrThrow(std::size_t bytes)
{
    for (;;) {
        if (void *p = fast_malloc(bytes))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void *AllocateAlignedOrThrow(std::size_t bytes, std::align_val_t align)
{
    for (;;) {
        if (void *p = mi_malloc_aligned(bytes, static_cast<size_t>(align)))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

template <class F>
void *NoThrow(F &&allocate) noexcept
{
    try {
        return allocate();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

// Aligned blocks come from the same heap, so fast_free releases them too.
void *operator new(std::size_t n) { return AllocateOrThrow(n); }
void *operator new[](std::size_t n) { return AllocateOrThrow(n); }
void *operator new(std::size_t n, const std::nothrow_t &) noexcept { return NoThrow([n] { return AllocateOrThrow(n); }); }
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept { return NoThrow([n] { return AllocateOrThrow(n); }); }
void *operator new(std::size_t n, std::align_val_t a) { return AllocateAlignedOrThrow(n, a); }
void *operator new[](std::size_t n, std::align_val_t a) { return AllocateAlignedOrThrow(n, a); }
void *operator new(std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept { return NoThrow([n, a] { return AllocateAlignedOrThrow(n, a); }); }
void *operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept { return NoThrow([n, a] { return AllocateAlignedOrThrow(n, a); }); }

void operator delete(void *p) noexcept { fast_free(p); }
void operator delete[](void *p) noexcept { fast_free(p); }
void operator delete(void *p, std::size_t) noexcept { fast_free(p); }
void operator delete[](void *p, std::size_t) noexcept { fast_free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { fast_free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { fast_free(p); }
void operator delete(void *p, std::align_val_t) noexcept { fast_free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { fast_free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { fast_free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { fast_free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { fast_free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { fast_free(p); }
