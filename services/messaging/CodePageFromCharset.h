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
// Appends what DecodeToUtf16 gives.
void AppendDecoded(std::u16string &out, std::string_view bytes, unsigned codePage);

// Whether a text of that code page (0: the default one) may be decoded in pieces:
// true where every byte is a character, and for UTF-8.
bool DecodesInPieces(unsigned codePage);
// How many of the bytes, from the start, decode alone to just what they give
// within a longer text (the rest may be the start of a character): all of them
// for the code pages above but the last incomplete UTF-8 sequence, none for other
// code pages, which are only decoded whole.
std::size_t DecodableLength(std::string_view bytes, unsigned codePage);

} // namespace Trelin::messaging
