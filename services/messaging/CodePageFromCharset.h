#pragma once
// Charset names to code pages, and decoding 8-bit mail text to UTF-8.
#include <string>
#include <string_view>

#include "foundation/BString.h"

namespace Trelin::messaging {

// 0 when the charset is not known.
unsigned CodePageFromCharset(const Bstrlib::BString &charset);

// The code page a mail part without a known charset is read in.
constexpr unsigned kDefaultMailCodePage = 1252;

// Bytes of that code page (0: the default one) as UTF-16 and as UTF-8; bytes that
// do not decode become U+FFFD.
std::u16string DecodeToUtf16(std::string_view bytes, unsigned codePage);
std::string DecodeToUtf8(std::string_view bytes, unsigned codePage);

} // namespace Trelin::messaging
