#include "platform/text/CaseMapping.h"

#include <atomic>
#include <clocale>
#include <cstdint>
#include <cwctype>
#include <locale.h>
#include <memory>
#include <mutex>
#include <wctype.h>

namespace platform::text {
namespace {

// Both directions for all 65,536 units, from the C library's Unicode locale, so that
// lookups on hot paths cost one load. Filled a block of 256 units at a time, at the
// first lookup of a unit in it: filling all of them (three C library calls a unit and
// a quarter of a megabyte of fresh memory) took milliseconds of every program's
// start, where almost all text is in the first block.
class CaseTables {
public:
    static constexpr unsigned kBlockUnits = 256;

    // The tables, with the block of `unit` filled.
    const CaseTables &For(char16_t unit) noexcept
    {
        const unsigned block = unit / kBlockUnits;
        if (!m_filled[block].load(std::memory_order_acquire))
            Fill(block);
        return *this;
    }

    char16_t lower[0x10000];
    char16_t upper[0x10000];
    uint8_t space[0x10000 / 8];

private:
    void Fill(unsigned block) noexcept
    {
        std::lock_guard lock(m_filling);
        if (m_filled[block].load(std::memory_order_relaxed))
            return;
        if (!m_localeTried) {
            m_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
            m_localeTried = true;
        }
        // Each block owns its own entries and its own bytes of the space bits.
        for (uint32_t u = block * kBlockUnits; u < (block + 1) * kBlockUnits; ++u) {
            lower[u] = upper[u] = char16_t(u);
            if (u % 8 == 0)
                space[u / 8] = 0;
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            if (m_locale) {
                const wint_t l = towlower_l(wint_t(u), m_locale);
                const wint_t h = towupper_l(wint_t(u), m_locale);
                if (l <= 0xFFFF)
                    lower[u] = char16_t(l);
                if (h <= 0xFFFF)
                    upper[u] = char16_t(h);
                if (iswspace_l(wint_t(u), m_locale))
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
        m_filled[block].store(true, std::memory_order_release);
    }

    std::atomic<bool> m_filled[0x10000 / kBlockUnits] = {};
    std::mutex m_filling;
    locale_t m_locale = locale_t(0); // kept for the process's life once made
    bool m_localeTried = false;
};

CaseTables &Tables()
{
    // Never destroyed: paths are still matched without regard to case by other
    // modules' exit-time destructors (the engine's font cache unregistering fonts).
    static CaseTables *tables = new CaseTables;
    return *tables;
}

} // namespace

char16_t ToLower(char16_t unit) noexcept { return Tables().For(unit).lower[unit]; }
char16_t ToUpper(char16_t unit) noexcept { return Tables().For(unit).upper[unit]; }

void ToLower(char16_t *units, size_t count) noexcept
{
    CaseTables &tables = Tables();
    for (size_t i = 0; i < count; ++i)
        units[i] = tables.For(units[i]).lower[units[i]];
}

void ToUpper(char16_t *units, size_t count) noexcept
{
    CaseTables &tables = Tables();
    for (size_t i = 0; i < count; ++i)
        units[i] = tables.For(units[i]).upper[units[i]];
}

char16_t FoldCase(char16_t unit) noexcept
{
    // Where upper- then lower-casing differs from the folding table: the Turkic i's
    // fold to themselves, and three letters whose upper case leaves one unit.
    switch (unit) {
    case 0x0130:
    case 0x0131:
        return unit;
    case 0x1FD3:
        return 0x0390;
    case 0x1FE3:
        return 0x03B0;
    case 0xFB05:
        return 0xFB06;
    default:
        return ToLower(ToUpper(unit));
    }
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

bool IsSpace(char16_t unit) noexcept { return (Tables().For(unit).space[unit / 8] >> (unit % 8)) & 1; }

} // namespace platform::text
