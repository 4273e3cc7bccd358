#pragma once
// Bytes of live blocks in the calling thread's heap of the process allocator,
// found at run time: mimalloc is the process allocator in ordinary builds only
// (sanitizer builds keep their blocks on the C allocator), so its calls are not
// linked into tests that must build either way.
#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace testsupport {

inline std::optional<std::size_t> FastHeapLiveBytes()
{
    using Visitor = bool (*)(const void *, const void *, void *, std::size_t, void *);
    using Visit = bool (*)(const void *, bool, Visitor, void *);
    using Default = void *(*)();
    using InHeap = bool (*)(const void *);
    auto symbol = [](const char *name, auto function) {
        void *found = dlsym(RTLD_DEFAULT, name);
        std::copy_n(reinterpret_cast<const char *>(&found), sizeof found, reinterpret_cast<char *>(&function));
        return found ? function : nullptr;
    };
    const auto visit = symbol("mi_heap_visit_blocks", Visit{});
    const auto heap = symbol("mi_heap_get_default", Default{});
    const auto inHeap = symbol("mi_is_in_heap_region", InHeap{});
    if (!visit || !heap || !inHeap)
        return std::nullopt;
    // Only when operator new's blocks are mimalloc's.
    int *probe = new int(0);
    const bool ours = inHeap(probe);
    delete probe;
    if (!ours)
        return std::nullopt;
    std::size_t bytes = 0;
    visit(heap(), true,
          [](const void *, const void *, void *block, std::size_t size, void *sum) {
              if (block)
                  *static_cast<std::size_t *>(sum) += size;
              return true;
          },
          &bytes);
    return bytes;
}

} // namespace testsupport
