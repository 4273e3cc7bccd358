#pragma once
// The platform's table of charset names (as MIME and HTML name them) and the
// code pages that decode them, as the multi-language object answers it.
#include <string_view>

namespace platform::text {

// The code page of a charset name (letter case ignored); 0 when it is not known.
unsigned CodePageForCharset(std::string_view name);

} // namespace platform::text
