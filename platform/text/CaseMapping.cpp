#include "platform/text/CaseMapping.h"

#include <clocale>
#include <cstdint>
#include <cwctype>
#include <locale.h>
#include <memory>
#include <wctype.h>

namespace platform::text {
namespace {

// Both directions for all 65,536 units, filled once from the C library's Unicode
// locale so that lookups on hot paths cost one load.
struct CaseTables
{
    char16_t lower[0x10000];
    char16_t upper[0x10000];
    uint8_t space[0x10000 / 8];

    CaseTables()
    {
        locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        for (uint32_t u = 0; u < 0x10000; ++u) {
            lower[u] = upper[u] = char16_t(u);
            space[u / 8] &= uint8_t(~(1u << (u % 8)));
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            if (locale) {
                const wint_t l = towlower_l(wint_t(u), locale);
                const wint_t h = towupper_l(wint_t(u), locale);
                if (l <= 0xFFFF)
                    lower[u] = char16_t(l);
                if (h <= 0xFFFF)
                    upper[u] = char16_t(h);
                if (iswspace_l(wint_t(u), locale))
                    space[u / 8] |= uint8_t(1u << (u % 8));
            } else if (u < 0x80) {
                if (u >= 'A' && u <= 'Z')
                    lower[u] = char16_t(u + 32);
                if (u >= 'a' && u <= 'z')
                    upper[u] = char16_t(u - 32);
                if (u == ' ' || (u >= '\t' && u <= '\r'))
                    space[u / 8] |= uint8_t(1u << (u % 8));
            }
        }
        if (locale)
            freelocale(locale);
    }
};

const CaseTables &Tables()
{
    // Never destroyed: paths are still matched without regard to case by other
    // modules' exit-time destructors (the engine's font cache unregistering fonts).
    static const CaseTables *tables = new CaseTables;
    return *tables;
}

} // namespace

char16_t ToLower(char16_t unit) noexcept { return Tables().lower[unit]; }
char16_t ToUpper(char16_t unit) noexcept { return Tables().upper[unit]; }

void ToLower(char16_t *units, size_t count) noexcept
{
    const char16_t *table = Tables().lower;
    for (size_t i = 0; i < count; ++i)
        units[i] = table[units[i]];
}

void ToUpper(char16_t *units, size_t count) noexcept
{
    const char16_t *table = Tables().upper;
    for (size_t i = 0; i < count; ++i)
        units[i] = table[units[i]];
}

bool IsSpace(char16_t unit) noexcept { return (Tables().space[unit / 8] >> (unit % 8)) & 1; }

} // namespace platform::text
