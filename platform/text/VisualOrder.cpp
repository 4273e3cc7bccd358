/*
 * Prepares right-to-left text for drawing in steps that the caller runs in order: shape the
 * letters and find the direction over the whole paragraph, then reorder each line with that
 * direction. Shaping comes first because it expects logical order. ICU works on UTF-16, so the
 * code points are converted, handed over and converted back. The buffers and the bidi object are
 * thread_local, which lets calls reuse them without locking. When an ICU step fails, the text
 * keeps the order and forms it had.
 */
#include "platform/text/VisualOrder.h"

#include "platform/text/IcuLibrary.h"

#include <memory>
#include <string>

namespace platform::text {

namespace {

// A test by ranges, so that plain text is sorted out without ICU. It also takes in characters that
// are not strongly right-to-left, such as the Arabic-Indic digits from U+0660.
bool RightToLeftCodePoint(char32_t c)
{
    // Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic and their
    // supplements; the presentation forms; the old right-to-left scripts.
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) ||
           // Right-to-left mark, embedding, override and isolate.
           c == 0x200F || c == 0x202B || c == 0x202E || c == 0x2067;
}

void ToUtf16(const char32_t *chars, std::size_t count, std::u16string &out)
{
    out.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t c = chars[i];
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // U+10800 leaves 0x800 after the subtraction and becomes 0xD802 0xDC00.
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
}

void ToCodePoints(const std::u16string &text, std::vector<char32_t> &out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Only a complete pair is joined; a lone surrogate passes through as its own value.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
}

// Closes a thread's bidi object when that thread ends.
struct BidiCloser {
    void operator()(UBiDi *bidi) const { IcuLibrary::Get().ubidi_close(bidi); }
};

// What ICU drops as a direction control when it writes a line in visual order.
bool DroppedControl(char32_t c)
{
    return (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The values carried beside the characters of `line` (logical order, as set in
// `bidi`) put in visual order, controls dropped as the written line drops them.
void CarryInVisualOrder(const IcuLibrary &icu, UBiDi *bidi, const std::vector<char32_t> &line,
                        std::vector<std::uint32_t> &carried)
{
    // ICU's map gives, for each visual position, a logical index in UTF-16 units, while carried
    // counts characters; characterOfUnit leads from one to the other. Take a surrogate pair and
    // then a single letter, both right-to-left: characterOfUnit is {0, 0, 1} and the map {2, 1,
    // 0}, which names characters 1, 0, 0. The repeated 0 is skipped, so carried {7, 8} becomes {8,
    // 7}.
    thread_local std::vector<int32_t> map;
    thread_local std::vector<std::uint32_t> characterOfUnit, reordered;
    characterOfUnit.clear();
    for (std::size_t i = 0; i < line.size(); ++i)
        characterOfUnit.insert(characterOfUnit.end(), line[i] >= 0x10000 ? 2 : 1, std::uint32_t(i));
    map.resize(characterOfUnit.size());
    UErrorCode status = U_ZERO_ERROR;
    icu.ubidi_getVisualMap(bidi, map.data(), &status);
    if (U_FAILURE(status))
        return;
    reordered.clear();
    // One past the last index, so it equals no character before the first is taken.
    std::size_t last = line.size();
    for (const int32_t unit : map) {
        if (unit < 0 || std::size_t(unit) >= characterOfUnit.size())
            continue;
        const std::size_t character = characterOfUnit[std::size_t(unit)];
        // (Both halves of a pair are one character.)
        if (character == last || DroppedControl(line[character]))
            continue;
        last = character;
        reordered.push_back(carried[character]);
    }
    carried = reordered;
}

} // namespace

bool HasRightToLeft(const char32_t *chars, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (RightToLeftCodePoint(chars[i]))
            return true;
    return false;
}

void ShapeArabic(std::vector<char32_t> &chars)
{
    const IcuLibrary &icu = IcuLibrary::Get();
    thread_local std::u16string logical, shaped;
    ToUtf16(chars.data(), chars.size(), logical);
    shaped.resize(logical.size());
    UErrorCode status = U_ZERO_ERROR;
    // Lam and alef joined into one form leave a blank beside it: the count stays.
    const int32_t length = icu.u_shapeArabic(
        logical.data(), int32_t(logical.size()), shaped.data(), int32_t(shaped.size()),
        U_SHAPE_LETTERS_SHAPE | U_SHAPE_LENGTH_FIXED_SPACES_NEAR | U_SHAPE_TEXT_DIRECTION_LOGICAL, &status);
    // chars is written only after success, so a failure leaves the letters as they were.
    if (U_FAILURE(status) || length < 0)
        return;
    shaped.resize(std::size_t(length));
    ToCodePoints(shaped, chars);
}

bool RightToLeftParagraph(const char32_t *chars, std::size_t count)
{
    if (!HasRightToLeft(chars, count))
        return false;
    thread_local std::u16string text;
    ToUtf16(chars, count, text);
    // Text without a strong character comes back as neutral, which is not UBIDI_RTL and so counts
    // as left to right.
    return IcuLibrary::Get().ubidi_getBaseDirection(text.data(), int32_t(text.size())) == UBIDI_RTL;
}

void ToVisualOrder(std::vector<char32_t> &line, bool rightToLeftParagraph, std::vector<std::uint32_t> *carried)
{
    // In a right-to-left paragraph even a line without such characters has to be reordered: "abc."
    // is drawn as ".abc".
    if (!rightToLeftParagraph && !HasRightToLeft(line.data(), line.size()))
        return;
    const IcuLibrary &icu = IcuLibrary::Get();
    thread_local std::unique_ptr<UBiDi, BidiCloser> bidi;
    UErrorCode status = U_ZERO_ERROR;
    if (!bidi) {
        bidi.reset(icu.ubidi_openSized(0, 0, &status));
        if (U_FAILURE(status) || !bidi)
            return;
    }
    thread_local std::u16string logical, visual;
    ToUtf16(line.data(), line.size(), logical);
    // ICU keeps a pointer to logical instead of a copy, so the string must stay unchanged until
    // the line is written and the map is read. The level is fixed (1 right to left, 0 left to
    // right) because a line's own first strong character may differ from its paragraph's.
    icu.ubidi_setPara(bidi.get(), logical.data(), int32_t(logical.size()), rightToLeftParagraph ? 1 : 0, nullptr,
                      &status);
    if (U_FAILURE(status))
        return;
    visual.resize(logical.size());
    const int32_t length = icu.ubidi_writeReordered(bidi.get(), visual.data(), int32_t(visual.size()),
                                                    UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS, &status);
    if (U_FAILURE(status) || length < 0)
        return;
    // Dropped controls make the written line shorter than the logical one.
    visual.resize(std::size_t(length));
    // Has to run before line is overwritten below, since it reads the characters in logical order.
    if (carried && carried->size() == line.size())
        CarryInVisualOrder(icu, bidi.get(), line, *carried);
    ToCodePoints(visual, line);
    // A line ICU wrote otherwise than its map said carries nothing known.
    if (carried && carried->size() != line.size())
        carried->assign(line.size(), UINT32_MAX);
}

} // namespace platform::text
