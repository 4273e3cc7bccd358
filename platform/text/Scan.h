#pragma once
// Decimal number scanning as the wide scanf conversions "%ld", "%d" and "%u" do it on
// the platform: leading white space skipped, an optional sign, at least one digit,
// whatever follows ignored. long is 32-bit. Out-of-range values saturate as strtol
// and strtoul do (to the type's limits); "%u" of a negative number wraps, as strtoul does.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::text {

// "%ld" and "%d": empty when no number starts the text.
std::optional<int32_t> ScanInt32(std::u16string_view text) noexcept;
// "%u".
std::optional<uint32_t> ScanUInt32(std::u16string_view text) noexcept;

} // namespace platform::text
