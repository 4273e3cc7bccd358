#pragma once
// Texts out of the outside ticker records. A field is read only within its own
// bytes: a field without its terminating NUL ends at the field's end instead of
// running on into the next one.
#include <cstddef>

#include "foundation/BString.h"

namespace Qxv::Services::RSSReader {

// UTF-8 text of a fixed field, up to its first NUL; invalid sequences are replaced.
Bstrlib::BString Utf8Field(const unsigned char *field, std::size_t size);
// UTF-16 (little-endian) text of a fixed field of `units` code units, up to its first NUL.
Bstrlib::BString Utf16Field(const unsigned char *field, std::size_t units);
// Drops every "<...>" run; a "<" that no ">" follows drops the rest of the text.
Bstrlib::BString RemoveMarkup(const Bstrlib::BString &text);

} // namespace Qxv::Services::RSSReader
