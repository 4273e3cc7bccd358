#pragma once
// TRELIN_TEST_SANITIZER_HEAP is defined in builds under the address or thread
// sanitizer: their heap takes every block (the C library's and the fast allocator's
// figures say nothing there) and every call runs several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TRELIN_TEST_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TRELIN_TEST_SANITIZER_HEAP 1
#endif
#endif

// TRELIN_TEST_THREAD_SANITIZER is defined under the thread sanitizer, which cannot
// follow a child that starts threads after a fork from a threaded test.
#if defined(__SANITIZE_THREAD__)
#define TRELIN_TEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TRELIN_TEST_THREAD_SANITIZER 1
#endif
#endif
