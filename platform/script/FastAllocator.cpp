// The process allocator: fast_* on the C library's allocator, with global operator
// new and delete routed through it, so that the program, the GL driver and the
// system libraries share one heap.
//
// One heap, because a still page should hold only what it uses: what the start and
// each page change free goes back to the system at the trim (fast_compact, and the
// shell's trim when a page comes to rest), and the C library gives back every free
// page of its heap there. An allocator of its own beside it kept each of its pages
// that still had one live block, about a megabyte more on the home page, and it
// started no faster.
#include "platform/script/Script.h"

#include "platform/process/StartHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

namespace {

// Blocks above this size get a mapping of their own (a 10 MB mail body as UTF-16 is
// 17 MiB), unmapped at free but for the last one (g_keptOwnBlock). Every page of a
// fresh one faults when first written, so such a block is advised to fault in
// transparent huge pages, a 2 MiB page a fault; the advice ends with the mapping,
// and the heap's own pages are never advised.
constexpr std::size_t kOwnMappingBytes = std::size_t(16) << 20;
// Such a block starts on a huge-page boundary: at the usual offset into its mapping
// the advice left most of the block faulting in small pages (a 10 MB body took
// several times as long to write the first time).
constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// The heap's two thresholds, fixed rather than the C library's moving ones:
// - bigger blocks are mapped of their own, so a block of our own mapping never comes
//   from the heap, whose pages the advice would outlive the block in;
// - a block freed at the top of the heap stays for the next one: cut back at each
//   free, a buffer made again and again (a frame's, a mail body's) would fault all
//   its pages in each time. The trim at rest (fast_compact) gives it back.
struct HeapThresholds {
    HeapThresholds()
    {
        mallopt(M_MMAP_THRESHOLD, int(platform::process::kLargestHeapBlock));
        mallopt(M_TRIM_THRESHOLD, int(platform::process::kKeptTop));
    }
} g_heapThresholds;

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

void *AlignedBlock(std::size_t bytes, std::size_t alignment)
{
    void *p = nullptr;
    return posix_memalign(&p, std::max(alignment, sizeof(void *)), bytes) == 0 ? p : nullptr;
}

// The last block of its own mapping that was freed, kept whole with its pages in
// place until the next such block or the trim, as the heap keeps its free top: a
// 10 MB mail body decoded again faulted all of its 17 MiB in again, a quarter of the
// decoding.
std::atomic<void *> g_keptOwnBlock{nullptr};

bool IsOwnMappingBlock(void *p)
{
    // Only ours start on a huge-page boundary and are that big; the first test is
    // the cheap one for every other block.
    return (reinterpret_cast<std::uintptr_t>(p) & (kHugePageBytes - 1)) == 0 && malloc_usable_size(p) > kOwnMappingBytes;
}

// The kept block when it fits `bytes` without wasting more than as much again.
void *TakeKeptBlock(std::size_t bytes)
{
    void *kept = g_keptOwnBlock.exchange(nullptr, std::memory_order_acquire);
    if (!kept)
        return nullptr;
    const std::size_t size = malloc_usable_size(kept);
    if (size >= bytes && size / 2 <= bytes)
        return kept;
    std::free(kept);
    return nullptr;
}

void FreeBlock(void *p)
{
    if (p && IsOwnMappingBlock(p)) {
        if (void *older = g_keptOwnBlock.exchange(p, std::memory_order_acq_rel))
            std::free(older);
        return;
    }
    std::free(p);
}

void *OwnMappingBlock(std::size_t bytes, std::size_t alignment)
{
    if (alignment <= kHugePageBytes)
        if (void *kept = TakeKeptBlock(bytes))
            return kept;
    void *p = AlignedBlock(bytes, std::max(alignment, kHugePageBytes));
    AdviseHugePages(p, bytes);
    return p;
}

void *MallocAdvised(std::size_t bytes)
{
    return bytes > kOwnMappingBytes ? OwnMappingBlock(bytes, kHugePageBytes) : std::malloc(bytes);
}

} // namespace

extern "C" {

void *fast_malloc(size_t bytes) { return MallocAdvised(bytes); }

void *fast_realloc(void *p, size_t bytes)
{
    if (!p || bytes <= kOwnMappingBytes)
        return p ? std::realloc(p, bytes) : MallocAdvised(bytes);
    // Into a block of its own: the copy must land in advised pages, so the block is
    // taken here first (the C library would move the mapping, off the huge-page
    // boundary, or copy before advice could be given).
    const std::size_t old = malloc_usable_size(p);
    if (bytes <= old && bytes >= old / 2)
        return p; // kept in place, as a shrinking block in the heap is
    void *q = MallocAdvised(bytes);
    if (!q)
        return nullptr;
    std::memcpy(q, p, std::min(old, bytes));
    FreeBlock(p);
    return q;
}

void fast_free(void *p) { FreeBlock(p); }
void fast_compact()
{
    std::free(g_keptOwnBlock.exchange(nullptr, std::memory_order_acq_rel));
    platform::process::TrimHeap();
}

}

namespace platform::script {

// The C library's blocks lie in its heap, or in anonymous private mappings (blocks
// of their own, other threads' arenas). Any address in such memory counts, so this
// tells heap memory from a stack, a static or a file, not one allocator's block
// from another's: there is one.
bool IsFastBlock(const void *p)
{
    if (!p)
        return false;
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::string permissions, offset, device, inode, name;
        if (!(fields >> std::hex >> start >> dash >> end >> permissions >> offset >> device >> inode))
            continue;
        if (address < start || address >= end)
            continue;
        fields >> name;
        return name == "[heap]" || (name.empty() && permissions == "rw-p");
    }
    return false;
}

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
        const auto alignment = static_cast<std::size_t>(align);
        if (void *p = bytes > kOwnMappingBytes ? OwnMappingBlock(bytes, alignment) : AlignedBlock(bytes, alignment))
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
