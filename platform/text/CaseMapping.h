#pragma once
// Unicode case mapping of single UTF-16 units, as the platform's wide C library does
// it: one unit in, one unit out (surrogates and units whose mapping leaves the BMP
// map to themselves).
#include <cstddef>
#include <string_view>

namespace platform::text {

char16_t ToLower(char16_t unit) noexcept;
char16_t ToUpper(char16_t unit) noexcept;

// In place over count units.
void ToLower(char16_t *units, size_t count) noexcept;
void ToUpper(char16_t *units, size_t count) noexcept;

// Simple Unicode case folding of one unit: the form caseless comparison uses, so
// that, for instance, U+017F (long s) matches "s" and U+212A (Kelvin) matches "k"
// while dotted and dotless i stay apart from "i".
char16_t FoldCase(char16_t unit) noexcept;
// Equal lengths and equal units after FoldCase: the one caseless equality of names,
// paths and keys.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) noexcept;

// Whether the unit is white space for the wide C library (scanf's skipping).
bool IsSpace(char16_t unit) noexcept;

} // namespace platform::text
