/*
 * Folds names into the UTF-8 form that lookups compare, and splits key paths into components.
 * FoldName takes leading ASCII units one by one and converts the rest together from the first
 * other unit on; both ways go through FoldUnit.
 */
#include "platform/registry/NameFold.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "platform/text/Utf.h"

namespace platform::registry {
namespace {

locale_t CaseLocale()
{
    // Independent of the process locale so that every process folds alike.
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }();
    return locale;
}

char16_t FoldUnit(char16_t unit)
{
    if (unit < 0x80)
        return (unit >= u'A' && unit <= u'Z') ? char16_t(unit + 32) : unit;
    // Surrogates pass unchanged, so pairs stay whole and characters above U+FFFF keep their case.
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return unit;
    const wint_t folded = towlower_l(wint_t(unit), CaseLocale());
    return folded <= 0xFFFF ? char16_t(folded) : unit;
}

} // namespace

std::string FoldName(std::u16string_view name)
{
    // Names are nearly always ASCII: fold those units straight into UTF-8.
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] < 0x80) {
            out.push_back(char(FoldUnit(name[i])));
            continue;
        }
        // The tail is converted in one piece, because the two halves of a surrogate pair cannot be
        // encoded separately.
        std::u16string rest(name.substr(i));
        for (char16_t &unit : rest)
            unit = FoldUnit(unit);
        text::AppendUtf8(out, rest);
        break;
    }
    return out;
}

std::vector<std::u16string_view> SplitKeyPath(std::u16string_view path)
{
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        // For A\\B the ends are 1, 2 and 4: the middle part is empty and skipped, leaving A and B.
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace platform::registry
