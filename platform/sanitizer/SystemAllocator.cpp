// The process allocator of sanitizer builds: fast_* on the C allocator, which the
// sanitizer watches, and operator new and delete left to the sanitizer, so that
// every block gets redzones and a block freed the wrong way is reported (address
// sanitizer), and so that the thread sanitizer sees every block handed on.
#include "platform/script/Script.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRELIN_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TRELIN_ADDRESS_SANITIZER 1
#endif

#ifdef TRELIN_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#else
#include <sanitizer/allocator_interface.h>
#endif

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
#ifdef TRELIN_ADDRESS_SANITIZER
    const char *kind = __asan_locate_address(const_cast<void *>(p), nullptr, 0, nullptr, nullptr);
    return kind && std::strcmp(kind, "heap") == 0;
#else
    // Known by the start of a block only.
    return __sanitizer_get_ownership(p) != 0;
#endif
}

} // namespace platform::script
