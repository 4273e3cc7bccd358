#pragma once
// Text of right-to-left scripts as it is drawn: Arabic letters in their joined
// forms, and each line of a paragraph in the order of the bidirectional
// algorithm (the paragraph's direction by its first strong character). Text
// with no right-to-left character or direction control is left alone and never
// loads ICU.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::text {

// Whether the code points hold a character of a right-to-left script or an
// explicit direction control: only such text needs the work below.
bool HasRightToLeft(const char32_t *chars, std::size_t count);

// Arabic letters in the forms their neighbours join them to (presentation
// forms, which the fonts draw), in logical order; the count stays the same.
void ShapeArabic(std::vector<char32_t> &chars);

// Whether the paragraph reads right to left: its first strong character is of
// a right-to-left script (none: left to right).
bool RightToLeftParagraph(const char32_t *chars, std::size_t count);

// One line of a paragraph in visual order, left to right as it is drawn, its
// mirrored characters (brackets) mirrored and its direction controls dropped.
// `carried`, when given, holds one value per character (where it came from) and
// is put in the same order (all UINT32_MAX if the two could not be matched).
void ToVisualOrder(std::vector<char32_t> &line, bool rightToLeftParagraph,
                   std::vector<std::uint32_t> *carried = nullptr);

} // namespace platform::text
