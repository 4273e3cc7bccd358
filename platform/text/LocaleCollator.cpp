#include "platform/text/LocaleCollator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace platform::text {
namespace {

std::string EnvironmentLocale()
{
    for (const char *name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char *value = std::getenv(name);
        if (value && *value) {
            std::string locale = value;
            locale = locale.substr(0, locale.find_first_of(".@"));
            if (locale == "C" || locale == "POSIX")
                return "en_US";
            return locale;
        }
    }
    return "en_US";
}

const icu::Collator *SortCollator()
{
    // Made once; comparing through a const collator is safe from any thread.
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(
            icu::Collator::createInstance(icu::Locale::createCanonical(EnvironmentLocale().c_str()), status));
        if (U_FAILURE(status) || !made) {
            status = U_ZERO_ERROR;
            made.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        return made;
    }();
    return collator.get();
}

} // namespace

int CompareForSort(std::u16string_view a, std::u16string_view b)
{
    const icu::Collator *collator = SortCollator();
    if (!collator)
        return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator->compare(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), status);
    if (U_FAILURE(status))
        return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
    return result == UCOL_LESS ? -1 : result == UCOL_EQUAL ? 0 : 1;
}

std::string SortKey(std::u16string_view text)
{
    const icu::Collator *collator = SortCollator();
    const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
    if (!collator) {
        std::string bytes;
        for (char16_t unit : text) {
            bytes.push_back(static_cast<char>(unit >> 8));
            bytes.push_back(static_cast<char>(unit & 0xFF));
        }
        return bytes;
    }
    std::string key(64, '\0');
    int32_t length = collator->getSortKey(source, reinterpret_cast<uint8_t *>(key.data()), static_cast<int32_t>(key.size()));
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length = collator->getSortKey(source, reinterpret_cast<uint8_t *>(key.data()), length);
    }
    // The key ends with its terminating zero byte, which plain comparison does not need.
    key.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    return key;
}

} // namespace platform::text
