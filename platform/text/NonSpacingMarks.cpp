#include "platform/text/NonSpacingMarks.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace platform::text {

std::optional<std::u16string> WithoutNonSpacingMarks(std::u16string_view text, std::size_t capacity)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *decompose = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2 *compose = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::u16string();
    const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
    const icu::UnicodeString decomposed = decompose->normalize(source, status);
    if (U_FAILURE(status))
        return std::u16string();
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            kept.append(c);
        i += U16_LENGTH(c);
    }
    const icu::UnicodeString result = compose->normalize(kept, status);
    if (U_FAILURE(status))
        return std::u16string();
    if (static_cast<std::size_t>(result.length()) + 1 > capacity)
        return std::nullopt;
    return std::u16string(result.getBuffer(), static_cast<std::size_t>(result.length()));
}

} // namespace platform::text
