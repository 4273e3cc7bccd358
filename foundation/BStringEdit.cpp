// Editing in place: every operation detaches first (copy on write).
#include "foundation/BString.h"
#include "foundation/BStringDetail.h"
#include "foundation/BStringSet.h"
#include "platform/text/CaseMapping.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Bstrlib {

using namespace detail;

namespace {

// One below INT32_MAX, so that a length plus its terminator still fits an int32_t.
constexpr int64_t MaxUnits = 2147483646;

// Tests against the whole capacity, not just the length. A read-only view has a negative capacity,
// which counts as 0, so nothing lies inside it.
bool Inside(const BString::Header *h, const char16_t *p) noexcept
{
    return h && h->text && p >= h->text && p < h->text + std::max(h->capacity, 0);
}

} // namespace

// Must run before any write. It can put another header in m_header, so header pointers, text
// pointers and views taken earlier have to be fetched again afterwards.
void BString::writable(const char *failure)
{
    ensureHeader();
    detach();
    if (!Readable(m_header) || m_header->capacity <= 0)
        Throw(failure);
}

// Puts unitCount units (or, with units null, that many copies of pad) in place of the
// count units at position; a position beyond the end first fills the gap with pad.
// units must not point into this string's buffer.
void BString::spliceUnits(int32_t position, int32_t count, const char16_t *units, int32_t unitCount,
                          char16_t pad, const char *failure)
{
    writable(failure);
    Header *h = m_header;
    const int32_t length = h->length;
    int64_t newLength;
    int32_t tailFrom = length;
    // At or past the end there is nothing to replace, so count plays no part. With length 3,
    // position 5 and 2 units the new length is 7, and units 3 and 4 are filled with pad.
    if (position >= length) {
        newLength = int64_t(position) + unitCount;
    } else {
        // Clips the replaced range to the text: with length 10, position 4 and count 100 the tail
        // starts at 10 and is empty.
        tailFrom = int32_t(std::min<int64_t>(int64_t(position) + count, length));
        newLength = int64_t(position) + unitCount + (length - tailFrom);
    }
    // The limit is tested first, so that neither the cast nor the + 1 for the terminator can
    // overflow.
    if (newLength > MaxUnits || !grow(int32_t(newLength) + 1))
        Throw(failure);
    // Fetched after grow, which may have moved the text.
    char16_t *text = h->text;
    if (position > length) {
        std::fill(text + length, text + position, pad);
    } else if (tailFrom < length) {
        // The old and new places of the tail can overlap, hence memmove. Replacing 2 units at 1 of
        // "abcdef" by 3 units moves "def" from 3 to 4.
        std::memmove(text + position + unitCount, text + tailFrom, size_t(length - tailFrom) * sizeof(char16_t));
    }
    // A null source string also arrives here with units null, but with a unitCount of 0, so the
    // fill below writes nothing.
    if (units) {
        if (unitCount)
            std::memcpy(text + position, units, size_t(unitCount) * sizeof(char16_t));
    } else {
        std::fill(text + position, text + position + unitCount, pad);
    }
    cutTo(int32_t(newLength));
}

// A position beyond the end is allowed; the gap is filled with spaces.
void BString::insert(int position, const BString &text)
{
    if (position < 0 || (text.m_header && !Readable(text.m_header)))
        Throw("BString::Failure in insert");
    // Holding the source keeps its header alive and makes a shared one detach.
    const BString source(text);
    spliceUnits(position, 0, source.view().data(), source.length(), u' ', "BString::Failure in insert");
}

// The gap before a position beyond the end is filled with the same unit: insertchrs(5, 2, u'x')
// turns "abc" into "abcxxxx".
void BString::insertchrs(int position, int count, char16_t unit)
{
    if (position < 0 || count < 0)
        Throw("BString::Failure in insertchrs");
    spliceUnits(position, 0, nullptr, count, unit, "BString::Failure in insertchrs");
}

// Unlike insert, a position beyond the end fills the gap with NUL units. A count that runs past
// the end is clipped.
void BString::replace(int position, int count, const BString &text)
{
    if (position < 0 || count < 0 || (text.m_header && !Readable(text.m_header)))
        Throw("BString::Failure in replace");
    const BString source(text);
    spliceUnits(position, count, source.view().data(), source.length(), 0, "BString::Failure in replace");
}

void BString::replace(int position, int count, const char16_t *text)
{
    if (position < 0 || count < 0 || !text)
        Throw("BString::Failure in replace");
    // Text from this string's own buffer is copied into a separate string first, because the
    // splice may move or overwrite that buffer while reading from it.
    if (Inside(m_header, text)) {
        replace(position, count, BString(text));
        return;
    }
    const int32_t units = MeasureText(text, MaxUnits);
    // A range that reaches the end and one inside the text take the same splice; only the failure
    // messages differ. units is -1 when the text is too long to measure.
    if (int64_t(position) + count >= length()) {
        if (units < 0)
            Throw("BString::Failure in replace");
        spliceUnits(position, count, text, units, 0, "BString::Failure in replace");
        return;
    }
    if (units < 0 || (units > count && int64_t(length()) - count + units > MaxUnits))
        Throw("BString::Failure in replace, result too long.");
    spliceUnits(position, count, text, units, 0, "BString::Failure in alloc");
}

void BString::replaceAll(const char16_t *find, const char16_t *replacement, int start, bool caseless,
                         const char *nullFailure, const char *failure)
{
    if (!find || !replacement)
        Throw(nullFailure);
    if (!find[0] || start < 0)
        Throw(failure);
    const std::u16string_view f0(find), r0(replacement);
    // Too few units are left for a match, also when start lies beyond the end. Returning here
    // leaves a shared buffer shared.
    if (int64_t(length()) - start < int64_t(f0.size()))
        return;
    // Texts taken from this string's own buffer are copied before it changes.
    std::u16string fCopy, rCopy;
    std::u16string_view f = f0, r = r0;
    if (Inside(m_header, find))
        f = fCopy.assign(f0);
    if (Inside(m_header, replacement))
        r = rCopy.assign(r0);
    // Comes before the search so that the view and the positions found belong to the buffer that
    // will be edited. A shared string is therefore detached even if nothing matches.
    writable(failure);

    std::vector<int32_t> found;
    const std::u16string_view s = view();
    // Collects matches from left to right without overlap: "aa" in "aaaa" is found at 0 and 2. All
    // positions are gathered before the first write, so replacement text is not searched again.
    for (size_t i = size_t(start); i + f.size() <= s.size();) {
        if (caseless) {
            if (!CaselessMatch(s.data() + i, f)) {
                ++i;
                continue;
            }
        } else {
            i = s.find(f, i);
            if (i == std::u16string_view::npos)
                break;
        }
        if (found.empty())
            found.reserve(32);
        found.push_back(int32_t(i));
        i += f.size();
    }
    if (found.empty())
        return;

    Header *h = m_header;
    char16_t *text = h->text;
    const int64_t fl = int64_t(f.size()), rl = int64_t(r.size());
    const int64_t length = h->length;
    // Equal lengths need no move and no new length.
    if (rl == fl) {
        for (int32_t at : found)
            std::memcpy(text + at, r.data(), size_t(rl) * sizeof(char16_t));
        return;
    }
    if (rl < fl) {
        // One pass down the text, closing the gaps.
        int64_t write = found.front();
        for (size_t k = 0; k < found.size(); ++k) {
            std::memmove(text + write, r.data(), size_t(rl) * sizeof(char16_t));
            write += rl;
            const int64_t from = found[k] + fl;
            const int64_t to = k + 1 < found.size() ? found[k + 1] : length;
            std::memmove(text + write, text + from, size_t(to - from) * sizeof(char16_t));
            write += to - from;
        }
        cutTo(int32_t(write));
        return;
    }
    // Each match adds the difference in length: two matches of 2 units replaced by 3 turn length 7
    // into 7 + 2 * 1 = 9.
    const int64_t newLength = length + int64_t(found.size()) * (rl - fl);
    if (newLength > MaxUnits || !grow(int32_t(newLength) + 1))
        Throw(failure);
    text = h->text;
    // Move from the last occurrence backwards so nothing is overwritten before it moves.
    int64_t write = newLength;
    int64_t end = length;
    // With "ab" replaced by "pqr" in "xabyabz", "z" moves from 6 to 8, "pqr" goes to 5, "y" moves
    // from 3 to 4 and "pqr" goes to 1. write then equals the first match, and the text before it
    // has not moved.
    for (size_t k = found.size(); k-- > 0;) {
        const int64_t tail = end - (found[k] + fl);
        write -= tail;
        std::memmove(text + write, text + found[k] + fl, size_t(tail) * sizeof(char16_t));
        write -= rl;
        std::memcpy(text + write, r.data(), size_t(rl) * sizeof(char16_t));
        end = found[k];
    }
    cutTo(int32_t(newLength));
}

void BString::findreplace(const char16_t *find, const char16_t *replacement, int start)
{
    replaceAll(find, replacement, start, false, "BString::findreplace NULL.", "BString::Failure in findreplace");
}

void BString::findreplacecaseless(const char16_t *find, const char16_t *replacement, int start)
{
    replaceAll(find, replacement, start, true, "BString::findreplacecaseless NULL.",
               "BString::Failure in findreplacecaseless");
}

// A negative position uses up part of the count: remove(-2, 5) deletes the first 3 units. If the
// count falls below 0 that way, as in remove(-5, 3), the call throws.
void BString::remove(int position, int count)
{
    // 64-bit, so that position plus count cannot overflow.
    int64_t p = position, n = count;
    if (p < 0) {
        n += p;
        p = 0;
    }
    if (n < 0)
        Throw("BString::Failure in remove");
    // Nothing to delete, so a shared buffer is not copied.
    if (n == 0 || p >= length())
        return;
    writable("BString::Failure in remove");
    Header *h = m_header;
    // No tail remains to be moved; shortening is enough.
    if (p + n >= h->length) {
        cutTo(int32_t(p));
        return;
    }
    std::memmove(h->text + p, h->text + p + n, size_t(h->length - p - n) * sizeof(char16_t));
    cutTo(int32_t(h->length - n));
}

// Only shortens; a length at or above the present one changes nothing and does not detach.
void BString::trunc(int newLength)
{
    if (newLength < 0)
        Throw("BString::Failure in trunc");
    if (newLength >= length())
        return;
    writable("BString::Failure in trunc");
    cutTo(newLength);
}

void BString::trimLeft(const BString &set)
{
    // An empty set holds nothing to trim.
    const std::u16string_view units = set.view();
    if (units.empty() || length() == 0)
        return;
    const std::u16string_view s = view();
    size_t i = 0;
    // A single unit is compared directly, which spares building the 65,536-bit table.
    if (units.size() == 1) {
        while (i < s.size() && s[i] == units[0])
            ++i;
    } else {
        const UnitSet members(units);
        while (i < s.size() && members.contains(s[i]))
            ++i;
    }
    // The string is detached only when there is something to trim.
    if (i)
        remove(0, int(i));
}

// Scans back from the end and leaves the cut to trunc. If every unit is in the set, end reaches 0
// and the string becomes empty.
void BString::trimRight(const BString &set)
{
    const std::u16string_view units = set.view();
    if (units.empty() || length() == 0)
        return;
    const std::u16string_view s = view();
    size_t end = s.size();
    if (units.size() == 1) {
        while (end && s[end - 1] == units[0])
            --end;
    } else {
        const UnitSet members(units);
        while (end && members.contains(s[end - 1]))
            --end;
    }
    if (end < s.size())
        trunc(int(end));
}

// A null string stays null; writable would give it a header. The mapping works in place and keeps
// the length.
void BString::toupper()
{
    if (!m_header)
        return;
    writable("BString::Failure in toupper");
    platform::text::ToUpper(m_header->text, size_t(m_header->length));
}

void BString::tolower()
{
    if (!m_header)
        return;
    writable("BString::Failure in tolower");
    platform::text::ToLower(m_header->text, size_t(m_header->length));
}

} // namespace Bstrlib
