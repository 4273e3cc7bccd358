#pragma once
// Helpers of the string's implementation files: character sets and caseless matching.
#include "platform/text/CaseMapping.h"

#include <bitset>
#include <string_view>

namespace Bstrlib::detail {

// Membership of all 65,536 unit values, built per call on the stack.
class UnitSet
{
public:
    explicit UnitSet(std::u16string_view units)
    {
        for (char16_t u : units)
            m_bits.set(u);
    }
    bool contains(char16_t unit) const { return m_bits.test(unit); }

private:
    std::bitset<0x10000> m_bits;
};

// Whether the units at s match text, each equal or equal after lower-casing both.
inline bool CaselessMatch(const char16_t *s, std::u16string_view text) noexcept
{
    for (size_t j = 0; j < text.size(); ++j) {
        if (s[j] != text[j] && platform::text::ToLower(s[j]) != platform::text::ToLower(text[j]))
            return false;
    }
    return true;
}

} // namespace Bstrlib::detail
