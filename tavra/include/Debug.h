#pragma once
// The engine's only diagnostics channel: traces and assertion reports go to the
// handlers of OnTrace, which the host connects to its logger. Assertions never
// stop the engine.
#include "foundation/Event.h"
#include "tavra/include/TavraExport.h"

// Reports a failed check with its expression text, this source file and line, and goes on.
#define TAVRA_ASSERT(expression)                                                      \
    do {                                                                              \
        if (!(expression))                                                            \
            ::tavra::Debug::AssertFailure(u"" #expression, u"" __FILE__, __LINE__); \
    } while (0)

namespace tavra {

class TAVRA_API Debug {
public:
    // Longest formatted trace, in units (wide) or bytes (narrow); longer ones are cut.
    static constexpr int kTraceCapacity = 4096;

    // Handlers get the finished text, valid only during the call.
    static lodrin::event<void(const char16_t *)> OnTrace;

    // printf-style, wide rules (%s and %ls take UTF-16 text). Nothing is formatted
    // while no handler is connected.
    static void Trace(const char16_t *format, ...);
    // printf-style narrow formatting; the result is read as UTF-8.
    static void Trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
    // The text as it is, without formatting or length limit.
    static void RawTrace(const char16_t *text);
    static void AssertFailure(const char16_t *expression, const char16_t *file, int line);
};

} // namespace tavra
