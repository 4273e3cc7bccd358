/*
 * Keeps UTF-16 text in reference-counted headers that strings can share, copying a shared one only
 * when it is about to change. An append runs in a fixed order: ensureHeader gives an empty string
 * something to write to, detach leaves a shared header to its other holders, Readable catches
 * damage, and grow makes room before the units are written and the NUL is put back. Because grow
 * swaps the buffer under the header, it must come after detach. A string with no header reads as
 * empty text. Damaged headers, bad arguments and overlong texts are reported through Throw.
 */
#include "foundation/BString.h"

#include "foundation/BStringDetail.h"
#include "platform/script/Script.h"
#include "platform/text/CaseMapping.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <ostream>

namespace Bstrlib {

using namespace detail;

namespace detail {

// A null header fails too, so callers that take a missing header for empty text test for null
// first.
bool Readable(const tagbstring *h) noexcept
{
    return h && h->text && h->length >= 0 && h->capacity >= h->length;
}

int32_t MeasureText(const char16_t *text, int64_t limit) noexcept
{
    // The scan gives up one unit past the limit: with limit 3, "abc" gives 3 and "abcd" gives -1.
    int64_t n = 0;
    while (n <= limit && text[n])
        ++n;
    return n > limit ? -1 : int32_t(n);
}

int32_t GrowthCapacity(int32_t n) noexcept
{
    // The result is the next power of two above n, at least 16 once n reaches 8: 8 gives 16 and 20
    // gives 32. From 2^30 on that power no longer fits an int32_t, so n itself is returned.
    if (n < 8)
        return 8;
    int64_t c = 16;
    while (c <= n)
        c <<= 1;
    return c > INT32_MAX ? n : int32_t(c);
}

[[noreturn]] void Throw(const char *message) { throw BStringException(message); }

} // namespace detail

namespace {

// One below INT32_MAX, so that a length plus its NUL still fits an int32_t.
constexpr int32_t MaxUnits = 2147483646;

char16_t *AllocateUnits(int64_t units) noexcept
{
    return static_cast<char16_t *>(fast_malloc(size_t(units) * sizeof(char16_t)));
}

// A header's first buffer follows it in the same block. A buffer that outgrows it
// gets a block of its own; the header stays where it is, as its holders point to it.
char16_t *InlineUnits(BString::Header *h) noexcept
{
    return reinterpret_cast<char16_t *>(h + 1);
}

// The units start right behind the header, so its size must leave them aligned.
static_assert(sizeof(BString::Header) % alignof(char16_t) == 0);

// A view over a NUL-terminated text, for the comparisons below.
inline std::u16string_view TextView(const BString::Header *h) noexcept
{
    // A missing header gives an empty view, which is why it compares equal to a header of length
    // 0.
    return h ? std::u16string_view(h->text, size_t(h->length)) : std::u16string_view();
}

} // namespace

// Returns an empty text with one reference, owned by the caller. The capacity counts the NUL, so a
// text of n units needs n + 1.
BString::Header *BString::makeHeader(int32_t capacity)
{
    // Header and units in one block: a string costs one allocation, not two.
    if (capacity <= 0)
        throw std::bad_alloc();
    void *memory = fast_malloc(sizeof(Header) + size_t(capacity) * sizeof(char16_t));
    if (!memory)
        throw std::bad_alloc();
    Header *h = ::new (memory) Header{};
    // Relaxed order is enough, as no other thread can know of the header yet.
    h->references.store(1, std::memory_order_relaxed);
    h->length = 0;
    h->capacity = capacity;
    h->text = InlineUnits(h);
    h->text[0] = 0;
    return h;
}

void BString::releaseHeader(Header *h) noexcept
{
    // When two last owners both load 2, both decrement: the one that gets 2 back leaves, and the
    // one that gets 1 back frees the header.
    if (!h)
        return;
    // A sole owner needs no atomic decrement: nobody else can be copying this header.
    if (h->references.load(std::memory_order_acquire) > 1 &&
        h->references.fetch_sub(1, std::memory_order_acq_rel) > 1)
        return;
    // Only a buffer that outgrew the header is a block of its own; inline units go with the header
    // below.
    if (h->text != InlineUnits(h))
        fast_free(h->text);
    // A stale pointer to this header now fails every validity check.
    h->text = nullptr;
    h->capacity = 0;
    h->length = -1879;
    h->~Header();
    fast_free(h);
}

// The member is cleared before the header goes, so the string reads as empty afterwards.
void BString::release() noexcept
{
    Header *h = m_header;
    m_header = nullptr;
    releaseHeader(h);
}

void BString::ensureHeader()
{
    if (!m_header)
        m_header = makeHeader(8);
}

// Makes room for n units, NUL included, keeping the text. The caller must be the only holder,
// since the buffer changes for everyone who shares the header. False means no memory, a damaged
// header or an n below 1.
bool BString::grow(int32_t n)
{
    Header *h = m_header;
    if (!h || h->length < 0 || h->capacity < h->length || n <= 0)
        return false;
    if (n < h->capacity)
        return true;
    int32_t capacity = GrowthCapacity(n);
    // Only reached with true when n equals the capacity and is too large for GrowthCapacity to
    // round up.
    if (capacity <= h->capacity)
        return true;
    if (h->text && h->capacity > 0) {
        char16_t *text = nullptr;
        // The header's own buffer cannot be reallocated: it is always copied out.
        const bool inlineUnits = h->text == InlineUnits(h);
        // A buffer with slack is copied fresh; a nearly full one is better reallocated.
        if (inlineUnits || 7 * int64_t(h->capacity) >= 8 * int64_t(h->length)) {
            // With a capacity of 64, a length of up to 56 is copied and 57 or more is reallocated;
            // the copy moves just the units in use.
            text = AllocateUnits(capacity);
            // If the rounded-up size cannot be had, the exact need may still fit.
            if (!text && inlineUnits) {
                capacity = n;
                text = AllocateUnits(n);
            }
            if (text) {
                std::memcpy(text, h->text, size_t(h->length) * sizeof(char16_t));
                // Inline units are part of the header's block and must not be freed here; they lie
                // idle until the header goes.
                if (!inlineUnits)
                    fast_free(h->text);
            }
        }
        // Also the second chance for a separate buffer with slack whose fresh block could not be
        // had.
        if (!text && !inlineUnits)
            text = static_cast<char16_t *>(fast_realloc(h->text, size_t(capacity) * sizeof(char16_t)));
        if (!text && !inlineUnits) {
            capacity = n;
            text = static_cast<char16_t *>(fast_realloc(h->text, size_t(n) * sizeof(char16_t)));
        }
        if (!text)
            return false;
        h->text = text;
    } else {
        h->text = AllocateUnits(capacity);
        if (!h->text)
            return false;
    }
    h->capacity = capacity;
    // Only the units up to the length were copied above, so the NUL has to be written anew.
    h->text[h->length] = 0;
    return true;
}

void BString::detach()
{
    Header *old = m_header;
    // A damaged header is left for the caller's validity check to report.
    if (!old || old->references.load(std::memory_order_acquire) <= 1 || !Readable(old))
        return;
    const int32_t length = old->length;
    // The capacity growing an 8-unit buffer to the length would give, in the first block.
    BString copy(makeHeader(GrowthCapacity(length)));
    std::memcpy(copy.m_header->text, old->text, size_t(length) * sizeof(char16_t));
    copy.m_header->text[length] = 0;
    copy.m_header->length = length;
    // The copy gives up its header, which leaves this string as the single holder; the old text
    // lives on for the others.
    m_header = copy.m_header;
    copy.m_header = nullptr;
    releaseHeader(old);
}

// Replaces the whole text. The size rule in numbers: a buffer of 256 units is reused for 48 units,
// as 4 x 48 + 64 is 256, but given up for 47.
void BString::assignUnits(const char16_t *units, int32_t count)
{
    // A string held by this one alone whose buffer fits the units takes them in
    // place: setting a text again and again (a reused list row's) takes no block.
    Header *h = m_header;
    // A buffer far larger than the units is let go, not kept for them; units
    // read from the buffer itself go the fresh way below.
    if (h && Readable(h) && h->references.load(std::memory_order_acquire) == 1 && count < h->capacity &&
        int64_t(h->capacity) <= 4 * int64_t(count) + 64 && !(units >= h->text && units < h->text + h->capacity)) {
        // With a count of 0 the units may be null, as when a null text is assigned, so the copy is
        // skipped.
        if (count)
            std::memcpy(h->text, units, size_t(count) * sizeof(char16_t));
        h->text[count] = 0;
        h->length = count;
        return;
    }
    // The new header is built before the old one goes, so units may point into it.
    BString fresh(makeHeader(count + 1 > 8 ? GrowthCapacity(count + 1) : 8));
    if (count)
        std::memcpy(fresh.m_header->text, units, size_t(count) * sizeof(char16_t));
    fresh.m_header->text[count] = 0;
    fresh.m_header->length = count;
    // The old header leaves with the temporary. Had makeHeader thrown, this string would still
    // hold its old text.
    std::swap(m_header, fresh.m_header);
}

// Lengthens the text by count units and returns where they start. Their content is not set, so the
// caller must fill them before the text is read, and before another change can move the buffer.
char16_t *BString::extend(int count)
{
    static constexpr char failure[] = "BString::Failure in extend";
    ensureHeader();
    detach();
    Header *h = m_header;
    if (!Readable(h) || h->capacity <= 0 || count < 0)
        Throw(failure);
    // Added up in 64 bits, so that a sum too large for the length is caught instead of wrapping.
    const int64_t needed = int64_t(h->length) + count + 1;
    if (needed > INT32_MAX)
        Throw(failure);
    // An exact fit grows as well: 5 units plus 2 and the NUL need 8, and a buffer of 8 becomes 16.
    if (needed >= h->capacity && !grow(int32_t(needed)))
        Throw(failure);
    char16_t *const at = h->text + h->length;
    h->length += count;
    h->text[h->length] = 0;
    return at;
}

void BString::appendUnits(const char16_t *units, int32_t count, const char *failure)
{
    ensureHeader();
    detach();
    Header *h = m_header;
    if (!Readable(h) || h->capacity <= 0 || count < 0)
        Throw(failure);
    // Appending nothing still leaves the string with a header of its own, since the steps above
    // have run.
    if (count == 0)
        return;
    const int64_t needed = int64_t(h->length) + count + 1;
    if (needed > INT32_MAX)
        Throw(failure);
    if (needed >= h->capacity) {
        // Growing could free the buffer the units lie in, as when a string is appended to itself,
        // so they are copied out first and appended from there.
        if (units >= h->text && units < h->text + h->capacity) {
            BString copy(units, count);
            appendUnits(copy.m_header->text, count, failure);
            return;
        }
        if (!grow(int32_t(needed)))
            Throw(failure);
    }
    // The units may come from this same buffer, so the copy has to allow for overlap.
    std::memmove(h->text + h->length, units, size_t(count) * sizeof(char16_t));
    h->length += count;
    h->text[h->length] = 0;
}

// Sets length and NUL together without any check: the header must be unshared and its capacity
// greater than the length.
void BString::cutTo(int32_t length)
{
    m_header->length = length;
    m_header->text[length] = 0;
}

// Construction

BString::BString(const char16_t *text) : m_header(nullptr)
{
    // Null is refused here, whereas assigning a null text makes the string empty.
    if (!text)
        Throw("BString::Failure in (char *) constructor");
    const int32_t length = MeasureText(text, MaxUnits);
    if (length < 0)
        Throw("BString::Failure in (char *) constructor, string too large");
    // There is room for the text and its NUL but no slack, so the first append moves the units to
    // a block of their own.
    m_header = makeHeader(length + 1);
    std::memcpy(m_header->text, text, size_t(length) * sizeof(char16_t));
    cutTo(length);
}

BString::BString(const char16_t *text, int count) : m_header(nullptr)
{
    // The count alone decides the length: NULs inside the text are kept, and null is accepted with
    // a count of 0.
    if (count < 0 || count > MaxUnits || (!text && count > 0))
        Throw("BString::Failure in (char *) constructor");
    m_header = makeHeader(count + 1);
    if (count)
        std::memcpy(m_header->text, text, size_t(count) * sizeof(char16_t));
    cutTo(count);
}

BString::BString(int capacity, const char16_t *text) : m_header(nullptr)
{
    if (!text)
        Throw("BString::Failure in (int len, char *) constructor");
    const int32_t length = MeasureText(text, MaxUnits);
    if (length < 0)
        Throw("BString::Failure in (char *) constructor, string too large");
    // The capacity asked for is a minimum: 4 with "hello" becomes 6.
    m_header = makeHeader(std::max(capacity, length + 1));
    std::memcpy(m_header->text, text, size_t(length) * sizeof(char16_t));
    cutTo(length);
}

BString::BString(char16_t unit) : m_header(makeHeader(2))
{
    // A zero unit counts too and gives a text of length 1.
    m_header->text[0] = unit;
    cutTo(1);
}

BString::BString(const tagbstring &view) : m_header(nullptr)
{
    if (view.length < 0 || (!view.text && view.length > 0) || view.length > MaxUnits)
        Throw("BString::Failure in (tagbstring) constructor, badly formed tagbstring");
    m_header = makeHeader(view.length + 1);
    if (view.length)
        std::memcpy(m_header->text, view.text, size_t(view.length) * sizeof(char16_t));
    cutTo(view.length);
}

BString::BString(std::u16string_view text) : m_header(nullptr)
{
    if (text.size() > size_t(MaxUnits))
        Throw("BString::Failure in (char *) constructor, string too large");
    const auto length = int32_t(text.size());
    m_header = makeHeader(length + 1);
    if (length)
        std::memcpy(m_header->text, text.data(), size_t(length) * sizeof(char16_t));
    cutTo(length);
}

// Assignment

BString &BString::operator=(const char16_t *text)
{
    int32_t length = 0;
    if (text) {
        length = MeasureText(text, MaxUnits - 1);
        if (length < 0) {
            // An overlong text costs the string its old value: it is already empty when the
            // exception leaves.
            release();
            Throw("BString::Failure in =(const char *) operator, string too large");
        }
    }
    assignUnits(text, length);
    return *this;
}

BString &BString::operator=(char16_t unit)
{
    assignUnits(&unit, 1);
    return *this;
}

BString &BString::operator=(const tagbstring &view)
{
    if (view.length < 0 || (!view.text && view.length > 0)) {
        // As with an overlong text, the old value is dropped before the throw.
        release();
        Throw("BString::Failure in =(tagbstring) operator, badly formed tagbstring");
    }
    assignUnits(view.text, view.length);
    return *this;
}

// Concatenation

BString &BString::operator+=(const BString &other)
{
    const Header *h = other.m_header;
    // There is nothing to add, but the string still ends up with an unshared header, as after any
    // other append.
    if (!h) {
        ensureHeader();
        detach();
        if (!Readable(m_header))
            Throw("BString::Failure in concatenate");
        return *this;
    }
    if (!Readable(h))
        Throw("BString::Failure in concatenate");
    appendUnits(h->text, h->length, "BString::Failure in concatenate");
    return *this;
}

BString &BString::operator+=(const char16_t *text)
{
    if (!text)
        Throw("BString::Failure in concatenate");
    ensureHeader();
    detach();
    Header *h = m_header;
    if (!Readable(h) || h->capacity <= 0)
        Throw("BString::Failure in concatenate");
    // Fill the free room first and measure only what does not fit.
    const bool inside = text >= h->text && text < h->text + h->capacity;
    // Filling in place would overwrite the NUL that ends such a text, and the loop would then
    // chase its own output; so it is measured before anything is written.
    if (inside) {
        const int32_t length = MeasureText(text, MaxUnits);
        if (length < 0)
            Throw("BString::Failure in concatenate");
        appendUnits(text, length, "BString::Failure in concatenate");
        return *this;
    }
    int32_t length = h->length;
    // The last unit is kept for the NUL. With capacity 8 and length 5, appending "xyz" puts "xy"
    // here, and the "z" left over makes appendUnits grow the buffer to 16.
    const int32_t room = h->capacity - 1;
    while (length < room && *text)
        h->text[length++] = *text++;
    // The string is made whole again before the rest is measured, so a failure there leaves it
    // well formed, with the part that fitted.
    h->length = length;
    h->text[length] = 0;
    if (*text) {
        const int32_t rest = MeasureText(text, MaxUnits);
        if (rest < 0)
            Throw("BString::Failure in concatenate");
        appendUnits(text, rest, "BString::Failure in concatenate");
    }
    return *this;
}

BString &BString::operator+=(char16_t unit)
{
    Header *fast = m_header;
    // The short way for building a text unit by unit. An empty 8-unit buffer takes six units like
    // this; the seventh goes the long way below and grows it to 16.
    if (fast && fast->references.load(std::memory_order_acquire) == 1 && fast->text && fast->length >= 0 &&
        fast->length + 2 < fast->capacity) {
        fast->text[fast->length++] = unit;
        fast->text[fast->length] = 0;
        return *this;
    }
    ensureHeader();
    detach();
    Header *h = m_header;
    // The limit on the length keeps length + 2, the new unit and the NUL, within an int32_t.
    if (!Readable(h) || h->capacity <= 0 || h->length > MaxUnits - 1 || !grow(h->length + 2))
        Throw("BString::Failure in concatenate");
    h->text[h->length++] = unit;
    h->text[h->length] = 0;
    return *this;
}

BString BString::operator+(const BString &other) const
{
    const std::u16string_view a = TextView(m_header), b = TextView(other.m_header);
    if ((m_header && !Readable(m_header)) || (other.m_header && !Readable(other.m_header)) ||
        a.size() + b.size() > size_t(MaxUnits))
        Throw("BString::Failure in concatenate");
    // Both sizes are known, so the result is built in a single block with no growing.
    BString result(makeHeader(int32_t(a.size() + b.size()) + 1));
    if (!a.empty())
        std::memcpy(result.m_header->text, a.data(), a.size() * sizeof(char16_t));
    if (!b.empty())
        std::memcpy(result.m_header->text + a.size(), b.data(), b.size() * sizeof(char16_t));
    result.cutTo(int32_t(a.size() + b.size()));
    return result;
}

BString BString::operator+(const char16_t *text) const
{
    if (!text)
        Throw("BString::Failure in + (char *) operator, NULL");
    // Should the copy share this string's header, the append detaches it first, so the original
    // keeps its text.
    BString result(*this);
    result += text;
    return result;
}

BString BString::operator+(char16_t unit) const
{
    BString result(*this);
    result += unit;
    return result;
}

BString operator+(const char16_t *text, const BString &string)
{
    BString result(text);
    result += string;
    return result;
}

// Comparison

bool BString::operator==(const BString &other) const
{
    const Header *a = m_header, *b = other.m_header;
    // The same header is equal to itself without a look at its units, and without the damage
    // check.
    if (a == b)
        return true;
    if ((a && !Readable(a)) || (b && !Readable(b)))
        Throw("BString::Failure in compare (==)");
    return TextView(a) == TextView(b);
}

bool BString::operator==(const char16_t *text) const
{
    if (!text)
        Throw("BString::Failure in compare (== NULL)");
    const Header *h = m_header;
    if (h && !Readable(h))
        Throw("BString::Failure in compare (==)");
    const int32_t length = h ? h->length : 0;
    // The text is not measured first; stopping at its NUL keeps the loop from reading past its
    // end. A string with a NUL inside therefore equals no such text.
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] != h->text[i] || text[i] == 0)
            return false;
    }
    return text[length] == 0;
}

namespace {

// Ordering: unsigned units; a common NUL ends the comparison; a prefix sorts first.
int Order(const BString::Header *a, const BString::Header *b, const char *failure)
{
    if ((a && !Readable(a)) || (b && !Readable(b)))
        Throw(failure);
    const std::u16string_view x = TextView(a), y = TextView(b);
    if (a == b || (x.empty() && y.empty()))
        return 0;
    const size_t common = std::min(x.size(), y.size());
    for (size_t i = 0; i < common; ++i) {
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
        // Texts that differ only after a shared NUL rank as equal here, although operator== tells
        // them apart.
        if (x[i] == 0)
            return 0;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

} // namespace

bool BString::operator<(const BString &other) const
{
    return Order(m_header, other.m_header, "BString::Failure in compare (<)") < 0;
}

bool BString::operator<=(const BString &other) const
{
    return Order(m_header, other.m_header, "BString::Failure in compare (<=)") <= 0;
}

bool BString::caselessEqual(const BString &other) const
{
    const Header *a = m_header, *b = other.m_header;
    if ((a && !Readable(a)) || (b && !Readable(b)))
        Throw("BString::BString::caselessEqual Unable to compare");
    if (a == b)
        return true;
    const std::u16string_view x = TextView(a), y = TextView(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i) {
        // Units that are already the same skip the case mapping. A NUL is compared like any other
        // unit.
        if (x[i] != y[i] && platform::text::ToLower(x[i]) != platform::text::ToLower(y[i]))
            return false;
    }
    return true;
}

int BString::caselessCmp(const BString &other) const
{
    const Header *a = m_header, *b = other.m_header;
    if ((a && !Readable(a)) || (b && !Readable(b)))
        Throw("BString::BString::caselessCmp Unable to compare");
    const std::u16string_view x = TextView(a), y = TextView(b);
    if (a == b || (x.empty() && y.empty()))
        return 0;
    const size_t common = std::min(x.size(), y.size());
    for (size_t i = 0; i < common; ++i) {
        const int l = platform::text::ToLower(x[i]), r = platform::text::ToLower(y[i]);
        if (l != r)
            return l - r;
    }
    // The longer text sorts after its prefix, and the result is its next unit in lower case: "abc"
    // against "ab" gives 99, the reverse -99. If that unit is a NUL, 256 stands in, so the result
    // cannot be mistaken for equal.
    if (x.size() > common) {
        const int next = platform::text::ToLower(x[common]);
        return next ? next : 256;
    }
    if (y.size() > common) {
        const int next = platform::text::ToLower(y[common]);
        return next ? -next : -256;
    }
    return 0;
}

// Access

char16_t BString::character(unsigned index) const
{
    // The index is unsigned, so a negative int passed in turns into a huge value and fails this
    // test.
    if (index >= unsigned(length()) || !Readable(m_header))
        Throw("BString::character idx out of bounds");
    return m_header->text[index];
}

// Hands back a reference by index, not the unit: the bounds are checked when it is used, and a
// plain read does not detach. It must not outlive the string.
BString::UnitRef BString::character(unsigned index) { return UnitRef(*this, index); }

BString::UnitRef::operator char16_t() const
{
    const Header *h = m_owner.m_header;
    if (m_index >= unsigned(m_owner.length()) || !Readable(h))
        Throw("BString::character index out of bounds");
    return h->text[m_index];
}

BString::UnitRef &BString::UnitRef::operator=(char16_t unit)
{
    if (m_index >= unsigned(m_owner.length()) || !Readable(m_owner.m_header))
        Throw("BString::character index out of bounds");
    // Without this the write would show up in every string sharing the header. The length stays,
    // even if the unit written is 0.
    m_owner.detach();
    m_owner.m_header->text[m_index] = unit;
    return *this;
}

void BString::alloc(int units)
{
    ensureHeader();
    detach();
    // The count includes the NUL, and the buffer never shrinks: 100 gives a capacity of 128, while
    // 0 or less throws.
    if (!grow(units))
        Throw("BString::Failure in alloc");
}

void BString::newHeader() { ensureHeader(); }

std::wostream &operator<<(std::wostream &stream, BString string)
{
    // Each unit goes out as one wchar_t, so a surrogate pair arrives as two characters; put also
    // ignores the stream's field width.
    for (char16_t unit : string.view())
        stream.put(wchar_t(unit));
    return stream;
}

} // namespace Bstrlib
