/*
 * Strips accents by splitting characters into base letters and marks (NFD), copying everything but
 * the non-spacing marks and composing the rest again (NFC). Both conversions go through Normalize,
 * which measures first and fills second. The capacity is checked against the composed result, and
 * an ICU failure yields an empty string, not nullopt.
 */
#include "platform/text/NonSpacingMarks.h"

#include "platform/text/IcuLibrary.h"

#include <unicode/utf16.h>

namespace platform::text {

namespace {

// `text` in the normal form `form`; false on failure.
bool Normalize(const IcuLibrary &icu, const UNormalizer2 *form, const std::u16string &text, std::u16string &out)
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t size = static_cast<int32_t>(text.size());
    // Without a buffer ICU only measures: it returns the length needed with the overflow status,
    // which is therefore expected here.
    int32_t length = icu.unorm2_normalize(form, text.data(), size, nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    out.assign(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    length = icu.unorm2_normalize(form, text.data(), size, out.data(), length, &status);
    if (U_FAILURE(status))
        return false;
    out.resize(static_cast<std::size_t>(length));
    return true;
}

} // namespace

std::optional<std::u16string> WithoutNonSpacingMarks(std::u16string_view text, std::size_t capacity)
{
    const IcuLibrary &icu = IcuLibrary::Get();
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *decompose = icu.unorm2_getNFDInstance(&status);
    // ICU calls do nothing once status holds a failure, so one check covers both.
    const UNormalizer2 *compose = icu.unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return std::u16string();
    std::u16string decomposed;
    if (!Normalize(icu, decompose, std::u16string(text), decomposed))
        return std::u16string();
    std::u16string kept;
    kept.reserve(decomposed.size());
    const int32_t length = static_cast<int32_t>(decomposed.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        // Moves i past a whole code point, so that a surrogate pair is judged and copied as one.
        U16_NEXT(decomposed.data(), i, length, c);
        if (icu.u_charType(c) != U_NON_SPACING_MARK)
            kept.append(decomposed, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
    std::u16string result;
    if (!Normalize(icu, compose, kept, result))
        return std::u16string();
    // The terminator counts: "Zurich" needs a capacity of 7.
    if (result.size() + 1 > capacity)
        return std::nullopt;
    return result;
}

} // namespace platform::text
