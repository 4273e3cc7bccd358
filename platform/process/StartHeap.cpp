#include "platform/process/StartHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::process {

namespace {

constexpr std::size_t kLargestHeapBlock = std::size_t(4) << 20;
constexpr std::size_t kGrowth = std::size_t(16) << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

// The heap's range now, from the process's map; false when there is none.
bool HeapRange(std::uintptr_t &start, std::uintptr_t &end)
{
    std::FILE *maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps)) {
        if (!std::strstr(line, "[heap]"))
            continue;
        unsigned long low = 0, high = 0;
        found = std::sscanf(line, "%lx-%lx", &low, &high) == 2;
        start = low;
        end = high;
    }
    std::fclose(maps);
    return found;
}

} // namespace

void PrepareStartHeap()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return;
#else
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, int(kLargestHeapBlock));
    mallopt(M_TOP_PAD, int(kGrowth));
    // A block just under the largest the heap serves grows it by that and the pad;
    // freed, it leaves the pad in place at the top. (Through a volatile, as a block
    // made and freed unused may be left out altogether.)
    void *volatile block = std::malloc(kLargestHeapBlock - 4096);
    std::free(block);
    std::uintptr_t start = 0, end = 0;
    if (!HeapRange(start, end))
        return;
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (first < end)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#endif
}

} // namespace platform::process
