#pragma once
// Bytes of live blocks in the process allocator's heap, the C library's, over every
// thread. Sanitizer builds keep their blocks on the sanitizer's allocator, whose
// figures these are not: none there.
#include "tests/support/SanitizerBuild.h"

#include <malloc.h>

#include <cstddef>
#include <optional>

namespace testsupport {

inline std::optional<std::size_t> FastHeapLiveBytes()
{
#ifdef TRELIN_TEST_SANITIZER_HEAP
    return std::nullopt;
#else
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

} // namespace testsupport
