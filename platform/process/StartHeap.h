#pragma once
// The C library's heap set up for a program's start, before its first thread.
//
// The GL driver (Mesa's software rasteriser) makes its context and its first frame
// out of several megabytes of new memory, through the C library's allocator, on two
// threads. Each page of it costs a fault when first written, and on a virtual
// machine a fault costs about as much as filling the page ten times over: these
// faults were a third of the first frame. Set up here:
// - one heap for every thread (the driver's own thread made its context in an
//   arena of its own);
// - blocks up to 4 MiB from the heap, not mapped one by one (the driver's buffers
//   and textures are of 1 to 3 MiB): the process allocator's threshold;
// - the heap grown ahead by one such block (4 MiB), whose pages a thread of its own
//   puts in place all at once (a tenth of the faults' cost) while the program
//   starts. No more: what was grown ahead and not yet used counts in the process's
//   peak resident size (16 MiB ahead put the shell's peak 8 MiB above its size at
//   rest, for no gain in its start);
// - up to 64 MiB free at the top of the heap kept there, not given back at each
//   free: the driver takes and frees a buffer of a few MiB in every frame, and a
//   busy page (a thousand sprites) tens of MiB of binned drawing state; given back
//   at each frame, every page of it faulted in again the next, which made such a
//   frame several times slower (the process allocator's setting, kKeptTop). The C
//   library's own moving threshold keeps as much for a program that frees big
//   blocks; the trim at rest gives it back.
// What the start does not use is given back by TrimHeap once the first page is in.
// Sanitizer builds put the process's blocks on the sanitizer's allocator instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TRELIN_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TRELIN_SANITIZER_ALLOCATOR 1
#endif
#endif

#include <cstddef>

namespace platform::process {

// Blocks up to this size come from the heap; the C library maps each bigger one of
// its own. Up to kKeptTop free at the top of the heap stays there, not given back at
// each free, until the trim at rest. The process allocator sets both when it loads
// (FastAllocator.cpp).
constexpr std::size_t kLargestHeapBlock = std::size_t(4) << 20;
constexpr std::size_t kKeptTop = std::size_t(64) << 20;

#if defined(TRELIN_SANITIZER_ALLOCATOR)
constexpr bool kStartHeapPrepared = false;
#else
constexpr bool kStartHeapPrepared = true;
#endif

// Call first in main, before any thread starts. Does nothing in sanitizer builds,
// whose allocator is not the C library's (kStartHeapPrepared is false there).
void PrepareStartHeap();

// Gives the C library's free memory back to the system, what is left of the growth
// ahead included, and ends the growth ahead. For a moment when nothing is being
// drawn (the first page is in).
void TrimHeap();

} // namespace platform::process
