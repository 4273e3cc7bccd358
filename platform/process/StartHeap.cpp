#include "platform/process/StartHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace platform::process {

namespace {

// Puts the growth ahead in place; stopped by TrimHeap (or the exit) between pieces.
std::jthread g_populate;

} // namespace

void PrepareStartHeap()
{
#if defined(TRELIN_SANITIZER_ALLOCATOR)
    return;
#else
    mallopt(M_ARENA_MAX, 1);
    // A block just under the largest the heap serves grows it by that; freed, it
    // stays in place at the top (the heap keeps up to kKeptTop there). (Through a
    // volatile, as a block made and freed unused may be left out altogether.)
    void *volatile block = std::malloc(kLargestHeapBlock - 4096);
    std::free(block);
    // The free top of the heap, whole pages: its pages are put in place by a thread
    // of their own, all at once, while the program starts. That writes nothing, so
    // the blocks made from it meanwhile are safe.
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const auto top = end - std::uintptr_t(mallinfo2().keepcost);
    const std::uintptr_t first = (top + page - 1) & ~std::uintptr_t(page - 1);
    if (first >= end)
        return;
    try {
        g_populate = std::jthread([first, end](std::stop_token stop) {
            // A piece at a time: the libraries the start loads meanwhile map memory,
            // which waits while a range is being put in place.
            constexpr std::uintptr_t kPiece = std::uintptr_t(256) << 10;
            for (std::uintptr_t at = first; at < end && !stop.stop_requested(); at += kPiece)
                if (madvise(reinterpret_cast<void *>(at), std::min(kPiece, end - at), MADV_POPULATE_WRITE) != 0)
                    return;
        });
    } catch (const std::system_error &) {
        // No thread: the pages come as they are first written.
    }
#endif
}

void TrimHeap()
{
#if !defined(TRELIN_SANITIZER_ALLOCATOR)
    // The growth ahead ends first: nothing puts pages in place while they go back.
    if (g_populate.joinable()) {
        g_populate.request_stop();
        g_populate.join();
    }
    malloc_trim(0);
#endif
}

} // namespace platform::process
