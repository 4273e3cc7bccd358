#pragma once
// Shared by the string's implementation files only.
#include "foundation/BString.h"

#include <cstdint>

namespace Bstrlib::detail {

// A header or view that may be read: text present, length not negative, within capacity.
bool Readable(const tagbstring *h) noexcept;
// Length of a NUL-terminated text, or -1 when it exceeds limit units.
int32_t MeasureText(const char16_t *text, int64_t limit) noexcept;
// The capacity the growth rule gives for a request of n units (n counts the terminator).
int32_t GrowthCapacity(int32_t n) noexcept;
[[noreturn]] void Throw(const char *message);

} // namespace Bstrlib::detail
