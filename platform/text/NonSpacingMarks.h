#pragma once
// The platform's locale string mapping that ignores non-spacing characters:
// accented letters lose their accents ("Zürich" becomes "Zurich"), other text
// stays as it was (canonically composed).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// Nothing when the result and its terminator would not fit in capacity units.
std::optional<std::u16string> WithoutNonSpacingMarks(std::u16string_view text, std::size_t capacity);

} // namespace platform::text
