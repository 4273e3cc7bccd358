// Searching and substrings.
#include "foundation/BString.h"
#include "foundation/BStringDetail.h"
#include "foundation/BStringSet.h"
#include "platform/text/CaseMapping.h"

#include <algorithm>
#include <cstring>

namespace Bstrlib {

using namespace detail;

int BString::find(const char16_t *text, int start) const
{
    if (!text)
        Throw("BString::BString::find NULL.");
    const std::u16string_view s = view();
    // As unsigned, a negative start is larger than any length, so one comparison rejects both bad
    // cases.
    if (unsigned(start) > unsigned(s.size()))
        return -1;
    // An empty text is found at start itself, even when start equals the length.
    if (!text[0])
        return start;
    if (unsigned(start) == s.size())
        return -1;
    if (!text[1])
        return find(text[0], start);
    const size_t found = s.find(std::u16string_view(text), size_t(start));
    return found == std::u16string_view::npos ? -1 : int(found);
}

// Unlike the text overload, a start equal to the length finds nothing.
int BString::find(char16_t unit, int start) const
{
    const std::u16string_view s = view();
    if (start < 0 || size_t(start) >= s.size())
        return -1;
    const size_t found = s.find(unit, size_t(start));
    return found == std::u16string_view::npos ? -1 : int(found);
}

int BString::caselessfind(const char16_t *text, int start) const
{
    if (!text)
        Throw("BString::BString::caselessfind NULL.");
    const std::u16string_view s = view();
    if (unsigned(start) > unsigned(s.size()))
        return -1;
    const std::u16string_view t(text);
    if (t.empty())
        return start;
    // The subtraction cannot wrap, since start has been checked against the size above.
    if (unsigned(start) == s.size() || t.size() > s.size() - size_t(start))
        return -1;
    // CaselessMatch does not know where the string ends, so this condition is what keeps it inside
    // the text.
    for (size_t i = size_t(start); i + t.size() <= s.size(); ++i) {
        if (CaselessMatch(s.data() + i, t))
            return int(i);
    }
    return -1;
}

// Finds the last match that begins at or before start; the match itself may run past start. In
// "abcabc", "abc" from 4 is clamped to 6 - 3 = 3 and found there.
int BString::reversefind(const char16_t *text, int start) const
{
    if (!text)
        Throw("BString::BString::reversefind NULL.");
    const std::u16string_view s = view();
    if (start < 0 || size_t(start) > s.size())
        return -1;
    const std::u16string_view t(text);
    if (t.empty())
        return start;
    if (start == 0 && text == s.data())
        return 0;
    // Must come before the loop, whose bound subtracts the two sizes.
    if (t.size() > s.size())
        return -1;
    // Starting one higher and decreasing in the test lets an unsigned index visit 0 and then stop.
    for (size_t i = std::min(size_t(start), s.size() - t.size()) + 1; i-- > 0;) {
        if (std::memcmp(s.data() + i, t.data(), t.size() * sizeof(char16_t)) == 0)
            return int(i);
    }
    return -1;
}

int BString::reversefind(char16_t unit, int start) const
{
    const std::u16string_view s = view();
    if (start < 0 || size_t(start) > s.size() || s.empty())
        return -1;
    // A start equal to the length is accepted and clamped to the last unit: u'/' in "a/b/c" from 5
    // begins at 4 and is found at 3.
    for (size_t i = std::min(size_t(start), s.size() - 1) + 1; i-- > 0;) {
        if (s[i] == unit)
            return int(i);
    }
    return -1;
}

int BString::findchr(const char16_t *set, int start) const
{
    if (!set)
        Throw("BString::BString::findchr NULL.");
    const std::u16string_view s = view();
    if (start < 0 || size_t(start) >= s.size() || !set[0])
        return -1;
    if (!set[1])
        return find(set[0], start);
    // The table is built once, so each unit costs one lookup however large the set is.
    const UnitSet members(set);
    for (size_t i = size_t(start); i < s.size(); ++i) {
        if (members.contains(s[i]))
            return int(i);
    }
    return -1;
}

// Looks back from start, clamped to the last unit, for a unit that is in the set. An empty set
// finds nothing.
int BString::reversefindchr(const char16_t *set, int start) const
{
    if (!set)
        Throw("BString::BString::reversefindchr NULL.");
    const std::u16string_view s = view();
    if (start < 0 || size_t(start) > s.size() || s.empty() || !set[0])
        return -1;
    const UnitSet members(set);
    for (size_t i = std::min(size_t(start), s.size() - 1) + 1; i-- > 0;) {
        if (members.contains(s[i]))
            return int(i);
    }
    return -1;
}

// A negative start uses up part of the count: substr(-2, 5) of "abcdef" becomes 3 units from 0,
// "abc".
BString BString::substr(int start, int count) const
{
    const std::u16string_view s = view();
    if (start < 0) {
        count += start;
        start = 0;
    }
    // An empty result still has a header, so it is not a null string.
    if (size_t(start) >= s.size() || count <= 0)
        return BString(makeHeader(1));
    count = int(std::min(size_t(count), s.size() - size_t(start)));
    return BString(s.data() + start, count);
}

// A negative start gives the whole string: for length 6, substr(-2) asks for 8 units, of which 2
// are used up before the text begins.
BString BString::substr(int start) const { return substr(start, length() - start); }

} // namespace Bstrlib
