/*
 * Orders UTF-16 texts by the user's language through one ICU collator, built at first use from the
 * environment's locale and shared from then on. Direct comparison and sort keys both go through
 * it, and if no collator can be opened both fall back to code-unit order, so the two stay in
 * agreement.
 */
#include "platform/text/LocaleCollator.h"

#include "platform/text/IcuLibrary.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace platform::text {
namespace {

std::string EnvironmentLocale()
{
    for (const char *name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char *value = std::getenv(name);
        // The first variable that is set and not empty decides; the later ones are not looked at,
        // even if ICU cannot use its value.
        if (value && *value) {
            std::string locale = value;
            // Cuts off encoding and modifier: de_DE.UTF-8 becomes de_DE, and C.UTF-8 becomes C,
            // which the next test replaces.
            locale = locale.substr(0, locale.find_first_of(".@"));
            if (locale == "C" || locale == "POSIX")
                return "en_US";
            return locale;
        }
    }
    return "en_US";
}

struct CloseCollator {
    void operator()(UCollator *collator) const { IcuLibrary::Get().ucol_close(collator); }
};

const UCollator *SortCollator()
{
    // Made once; comparing through a collator that is not changed is safe from any thread.
    static const std::unique_ptr<UCollator, CloseCollator> collator = [] {
        const IcuLibrary &icu = IcuLibrary::Get();
        UErrorCode status = U_ZERO_ERROR;
        char canonical[ULOC_FULLNAME_CAPACITY] = {};
        icu.uloc_canonicalize(EnvironmentLocale().c_str(), canonical, ULOC_FULLNAME_CAPACITY, &status);
        UCollator *made = nullptr;
        // ICU reports a name that exactly fills the buffer as a mere warning, but without its
        // terminator it cannot be passed on as a C string.
        if (U_SUCCESS(status) && status != U_STRING_NOT_TERMINATED_WARNING)
            made = icu.ucol_open(canonical, &status);
        if (U_FAILURE(status) || !made) {
            if (made)
                icu.ucol_close(made);
            // The root locale's order.
            status = U_ZERO_ERROR;
            made = icu.ucol_open("", &status);
            if (U_FAILURE(status) && made) {
                icu.ucol_close(made);
                made = nullptr;
            }
        }
        return std::unique_ptr<UCollator, CloseCollator>(made);
    }();
    return collator.get();
}

} // namespace

int CompareForSort(std::u16string_view a, std::u16string_view b)
{
    const UCollator *collator = SortCollator();
    if (!collator)
        return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
    const UCollationResult result = IcuLibrary::Get().ucol_strcoll(
        collator, a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()));
    return result == UCOL_LESS ? -1 : result == UCOL_EQUAL ? 0 : 1;
}

std::string SortKey(std::u16string_view text)
{
    const UCollator *collator = SortCollator();
    if (!collator) {
        std::string bytes;
        for (char16_t unit : text) {
            // High byte first, so that byte order matches unit order: U+00FF gives 00 FF and sorts
            // before U+0100, 01 00.
            bytes.push_back(static_cast<char>(unit >> 8));
            bytes.push_back(static_cast<char>(unit & 0xFF));
        }
        return bytes;
    }
    const IcuLibrary &icu = IcuLibrary::Get();
    const int32_t size = static_cast<int32_t>(text.size());
    std::string key(64, '\0');
    int32_t length =
        icu.ucol_getSortKey(collator, text.data(), size, reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
    // When 64 bytes are too few, ICU returns the length needed, so the second call fits exactly.
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length = icu.ucol_getSortKey(collator, text.data(), size, reinterpret_cast<uint8_t *>(key.data()), length);
    }
    // The key ends with its terminating zero byte, which plain comparison does not need.
    key.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    return key;
}

} // namespace platform::text
