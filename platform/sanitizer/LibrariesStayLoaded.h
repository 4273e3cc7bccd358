#pragma once
// Sanitizer builds only: libraries are never unloaded. A library that is unloaded
// while its globals still hold heap blocks (the GL driver, which EGL unloads when
// its display is terminated) turns those blocks into leaks that name no library,
// so that they could neither be told from ours nor suppressed.
// Include it from the file that holds main, once per program: it defines the
// program's own dlclose, which the sanitizer's weak one gives way to.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRELIN_LIBRARIES_STAY_LOADED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TRELIN_LIBRARIES_STAY_LOADED 1
#endif

#ifdef TRELIN_LIBRARIES_STAY_LOADED
extern "C" __attribute__((visibility("default"))) int dlclose(void *)
{
    return 0;
}
#endif
