#pragma once
// ICU's C functions the collation, the accent folding and the bidirectional
// layout of text call, from the two ICU
// libraries, each named without ICU's version suffix.
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/unorm2.h>
#include <unicode/ushape.h>

#define TRELIN_ICU_I18N_FUNCTIONS(X) \
    X(ucol_open) \
    X(ucol_close) \
    X(ucol_strcoll) \
    X(ucol_getSortKey)

#define TRELIN_ICU_UC_FUNCTIONS(X)                                                                                     \
    X(uloc_canonicalize)                                                                                               \
    X(unorm2_getNFDInstance)                                                                                           \
    X(unorm2_getNFCInstance)                                                                                           \
    X(unorm2_normalize)                                                                                                \
    X(u_charType)                                                                                                      \
    X(ubidi_openSized)                                                                                                 \
    X(ubidi_close)                                                                                                     \
    X(ubidi_setPara)                                                                                                   \
    X(ubidi_writeReordered)                                                                                            \
    X(ubidi_getVisualMap)                                                                                              \
    X(ubidi_getBaseDirection)                                                                                          \
    X(u_shapeArabic)

namespace platform::text {

// ICU, loaded at the first comparison, folding or right-to-left text rather than
// at every program's start: its two libraries with their data were a tenth of
// what a program relocated before main. It stays loaded for the
// rest of the process.
struct IcuLibrary {
#define TRELIN_ICU_MEMBER(name) decltype(&::name) name;
    TRELIN_ICU_I18N_FUNCTIONS(TRELIN_ICU_MEMBER)
    TRELIN_ICU_UC_FUNCTIONS(TRELIN_ICU_MEMBER)
#undef TRELIN_ICU_MEMBER

    // The libraries, loaded on the first call. A system without them (a broken
    // installation: the package is a dependency) stops the program with a message,
    // as the dynamic loader did when they were linked.
    static const IcuLibrary &Get();
};

} // namespace platform::text
