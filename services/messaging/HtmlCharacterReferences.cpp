/*
 * Decodes character references in one pass over the text. Decode copies ordinary units and, at
 * each "&", hands over to Numeric when "#" follows or else to Named. Both append what the
 * reference stands for and return the units it took up; 0 means that they appended nothing, and
 * the "&" is then copied as text. Named references are looked up in the included table, numeric
 * ones are computed and corrected by NumericValue.
 */
#include "services/messaging/HtmlCharacterReferences.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Trelin::messaging {

namespace {

// The name is a slice of the shared pool kEntityNamePool, given by offset and length. A second of
// 0 means that the reference stands for a single code point.
struct EntityRecord {
    std::uint16_t offset;
    std::uint8_t length;
    std::uint32_t first;
    std::uint16_t second;
};

#include "services/messaging/HtmlEntityTable.inc"

constexpr std::size_t kLongestEntityName = 32;
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;

std::string_view EntityName(const EntityRecord &record)
{
    return {kEntityNamePool + record.offset, record.length};
}

// A binary search, so the table must stay sorted by name in the order string_view compares.
// lower_bound gives the first name not less than the key, hence the check for equality.
const EntityRecord *FindEntity(std::string_view name)
{
    const auto *end = std::end(kEntityRecords);
    const auto *found =
        std::lower_bound(std::begin(kEntityRecords), end, name,
                         [](const EntityRecord &record, std::string_view key) { return EntityName(record) < key; });
    return found != end && EntityName(*found) == name ? found : nullptr;
}

void AppendCodePoint(std::u16string &out, char32_t c)
{
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        // U+1F600 becomes 0xF600 here; its upper bits give 0xD83D and its lower ten bits 0xDE00.
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    }
}

// Browsers read a numeric reference of 128 to 159 as the windows-1252 character;
// the five that code page leaves empty stay as they are.
char32_t NumericValue(char32_t c)
{
    static constexpr char16_t kWindows1252[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
    };
    if (c == 0 || c > kLastCodePoint || (c >= 0xD800 && c <= 0xDFFF))
        return kReplacement;
    // "&#150;" is 0x96, entry 22 of the table, and gives U+2013.
    if (c >= 0x80 && c <= 0x9F)
        return kWindows1252[c - 0x80];
    return c;
}

int DigitValue(char16_t c, bool hex)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (hex && c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool IsAsciiAlphanumeric(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The reference at text[at] == '&': its length (0: none) and what it stands for.
std::size_t Numeric(std::u16string_view text, std::size_t at, std::u16string &out)
{
    // Skips "&#", which Decode has checked. For "&#x41;" the digits start at at + 3, the value
    // goes from 4 to 65, and the length returned is 6.
    std::size_t i = at + 2;
    const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
    if (hex)
        ++i;
    const std::size_t digits = i;
    char32_t value = 0;
    // The value is held just past the last code point, where NumericValue turns it into U+FFFD.
    // Without this a long run of digits would wrap around and could end up as an ordinary
    // character.
    for (int digit; i < text.size() && (digit = DigitValue(text[i], hex)) >= 0; ++i)
        value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(digit), kLastCodePoint + 1);
    if (i == digits)
        return 0;
    if (i < text.size() && text[i] == u';')
        ++i;
    AppendCodePoint(out, NumericValue(value));
    return i - at;
}

// Collects the longest candidate, a ";" included as part of the name, then shortens it from the
// end until the table knows it. With "&notit;" the tries go from "notit;" down to "not", and "it;"
// stays in the text.
std::size_t Named(std::u16string_view text, std::size_t at, std::u16string &out)
{
    char name[kLongestEntityName];
    std::size_t length = 0;
    for (std::size_t i = at + 1; i < text.size() && length < kLongestEntityName; ++i) {
        const char16_t c = text[i];
        if (!IsAsciiAlphanumeric(c) && c != u';')
            break;
        name[length++] = char(c);
        if (c == u';')
            break;
    }
    for (; length > 0; --length) {
        if (const EntityRecord *entity = FindEntity({name, length})) {
            AppendCodePoint(out, entity->first);
            if (entity->second)
                AppendCodePoint(out, entity->second);
            // One more than the name, for the "&".
            return length + 1;
        }
    }
    return 0;
}

} // namespace

std::u16string HtmlCharacterReferences::Decode(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t used = 0;
        if (text[i] == u'&')
            used = i + 1 < text.size() && text[i + 1] == u'#' ? Numeric(text, i, out) : Named(text, i, out);
        if (used) {
            i += used;
        } else {
            // Only this one unit is passed over, so in "&&amp;" the second "&" still starts a
            // reference.
            out += text[i++];
        }
    }
    return out;
}

} // namespace Trelin::messaging
