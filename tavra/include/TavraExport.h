/*
 * Keeps marked classes and functions exported from the shared library under -fvisibility=hidden.
 */
#pragma once

#if defined(TAVRA_BUILDING)
#define TAVRA_API __attribute__((visibility("default")))
#else
#define TAVRA_API __attribute__((visibility("default")))
#endif
