// The process allocator: fast_* on mimalloc, with global operator new and delete
// routed through it so that the whole program shares one heap.
#include "platform/script/Script.h"

#include "platform/process/StartHeap.h"

#include <mimalloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Blocks above this size get a mapping of their own from mimalloc, fresh at each
// allocation and unmapped at free: every page of one faults again each time it is
// used (a 10 MB mail body as UTF-16 is 17 MiB). Such a block is advised to fault in
// transparent huge pages, a 2 MiB page a fault; the advice ends with the mapping,
// so nothing is kept after free, and blocks of mimalloc's shared segments are
// never advised.
constexpr std::size_t kOwnMappingBytes = std::size_t(16) << 20;
// Such a block starts on a huge-page boundary: at mimalloc's usual offset into its
// mapping the advice left most of the block faulting in small pages (a 10 MB body
// took several times as long to write the first time).
constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

void AdviseHugePages(void *p, std::size_t bytes)
{
    if (!p || bytes <= kOwnMappingBytes)
        return;
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // Only whole pages inside the block, before anything has touched them.
    const auto start = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE); // advice: failing is harmless
}

// mimalloc gives the pages of a freed small-block page back only some time after
// the free, and only once more of its memory is taken or freed: after the first
// page is in, nothing is, and several MiB of freed pages stayed resident for good.
// They go back at the free instead; pages emptied and filled again within a frame
// stay, as mimalloc retires an empty page for a while before freeing it.
struct PagesBackAtFree {
    PagesBackAtFree() { mi_option_set(mi_option_decommit_delay, 0); }
} g_pagesBackAtFree;

void *MallocAdvised(std::size_t bytes)
{
    void *p = bytes > kOwnMappingBytes ? mi_malloc_aligned(bytes, kHugePageBytes) : mi_malloc(bytes);
    AdviseHugePages(p, bytes);
    return p;
}

} // namespace

extern "C" {

void *fast_malloc(size_t bytes) { return MallocAdvised(bytes); }

void *fast_realloc(void *p, size_t bytes)
{
    if (!p || bytes <= kOwnMappingBytes)
        return p ? mi_realloc(p, bytes) : MallocAdvised(bytes);
    // Into a block of its own: the copy must land in advised pages, so the block is
    // taken here first (mimalloc would copy before advice could be given).
    const std::size_t old = mi_usable_size(p);
    if (bytes <= old && bytes >= old / 2)
        return p; // mimalloc keeps such a block in place too
    void *q = MallocAdvised(bytes);
    if (!q)
        return nullptr;
    std::memcpy(q, p, std::min(old, bytes));
    mi_free(p);
    return q;
}

void fast_free(void *p) { mi_free(p); }
void fast_compact()
{
    mi_collect(true);
    // The C library's heap too: the GL driver's and the system libraries' blocks.
    platform::process::TrimHeap();
}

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
        const std::size_t alignment = bytes > kOwnMappingBytes ? std::max(static_cast<std::size_t>(align), kHugePageBytes)
                                                               : static_cast<std::size_t>(align);
        if (void *p = mi_malloc_aligned(bytes, alignment)) {
            AdviseHugePages(p, bytes);
            return p;
        }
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
