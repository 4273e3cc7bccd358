// Interposes the fast allocator with the C allocator, which AddressSanitizer
// watches, so that document buffers get redzones.
#include <cstdlib>

extern "C" {
void *fast_malloc(size_t bytes) { return std::malloc(bytes); }
void *fast_realloc(void *p, size_t bytes) { return std::realloc(p, bytes); }
void fast_free(void *p) { std::free(p); }
}
