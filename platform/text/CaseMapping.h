#pragma once
// Unicode case mapping of single UTF-16 units, as the platform's wide C library does
// it: one unit in, one unit out (surrogates and units whose mapping leaves the BMP
// map to themselves).
#include <cstddef>

namespace platform::text {

char16_t ToLower(char16_t unit) noexcept;
char16_t ToUpper(char16_t unit) noexcept;

// In place over count units.
void ToLower(char16_t *units, size_t count) noexcept;
void ToUpper(char16_t *units, size_t count) noexcept;

// Whether the unit is white space for the wide C library (scanf's skipping).
bool IsSpace(char16_t unit) noexcept;

} // namespace platform::text
