// The process allocator of sanitizer builds: fast_* on the C allocator, which the
// address sanitizer watches, and operator new and delete left to the sanitizer,
// so that every block gets redzones and a block freed the wrong way is reported.
#include "platform/script/Script.h"

#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <cstring>

extern "C" {

void *fast_malloc(size_t bytes) { return std::malloc(bytes); }
void *fast_realloc(void *p, size_t bytes) { return std::realloc(p, bytes); }
void fast_free(void *p) { std::free(p); }
void fast_compact() {}

}

namespace platform::script {

// Any address inside a heap block, as strings inside a script value are.
bool IsFastBlock(const void *p)
{
    if (!p)
        return false;
    const char *kind = __asan_locate_address(const_cast<void *>(p), nullptr, 0, nullptr, nullptr);
    return kind && std::strcmp(kind, "heap") == 0;
}

} // namespace platform::script
