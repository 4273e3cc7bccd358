#pragma once
// The system's string: UTF-16 text behind one pointer to a shared, reference-counted
// header (copy on write). Every length, position and capacity counts UTF-16 units.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "foundation/BStringException.h"
#include "foundation/Optional.h"

namespace Bstrlib {

// C-level view of a text: capacity (negative for a read-only view), length, units.
struct tagbstring
{
    int32_t capacity;
    int32_t length;
    char16_t *text;
};

class BStringList;

class BString
{
public:
    // The shared representation: the view fields followed by the reference count.
    struct Header : tagbstring
    {
        std::atomic<int32_t> references;
    };

    // Bounds-tested access to one unit of a string that may be written through.
    class UnitRef
    {
    public:
        UnitRef(BString &owner, unsigned index) : m_owner(owner), m_index(index) {}
        operator char16_t() const;
        UnitRef &operator=(char16_t unit);
        UnitRef &operator=(const UnitRef &other) { return *this = char16_t(other); }

    private:
        BString &m_owner;
        unsigned m_index;
    };

    BString() noexcept : m_header(nullptr) {}
    BString(const BString &other) noexcept : m_header(other.m_header)
    {
        if (m_header)
            m_header->references.fetch_add(1, std::memory_order_relaxed);
    }
    BString(BString &&other) noexcept : m_header(other.m_header) { other.m_header = nullptr; }
    BString(const char16_t *text);
    BString(const char16_t *text, int count);
    BString(int capacity, const char16_t *text);
    explicit BString(char16_t unit);
    explicit BString(const tagbstring &view);
    BString(const BStringList &items, char16_t separator);
    BString(std::u16string_view text);
    BString(const std::u16string &text) : BString(std::u16string_view(text)) {}
    ~BString()
    {
        if (m_header)
            releaseHeader(m_header);
    }

    BString &operator=(const BString &other)
    {
        Header *h = other.m_header;
        if (m_header == h)
            return *this;
        if (h)
            h->references.fetch_add(1, std::memory_order_relaxed);
        Header *old = m_header;
        m_header = h;
        if (old)
            releaseHeader(old);
        return *this;
    }
    BString &operator=(BString &&other) noexcept
    {
        if (this != &other) {
            Header *old = m_header;
            m_header = other.m_header;
            other.m_header = nullptr;
            if (old)
                releaseHeader(old);
        }
        return *this;
    }
    BString &operator=(const char16_t *text);
    BString &operator=(char16_t unit);
    BString &operator=(const tagbstring &view);

    BString &operator+=(const BString &other);
    BString &operator+=(const char16_t *text);
    BString &operator+=(char16_t unit);
    BString operator+(const BString &other) const;
    BString operator+(const char16_t *text) const;
    // Also keeps s + unit from becoming arithmetic on the text pointer.
    BString operator+(char16_t unit) const;

    bool operator==(const BString &other) const;
    bool operator==(const char16_t *text) const;
    bool operator<(const BString &other) const;
    bool operator<=(const BString &other) const;
    bool operator>(const BString &other) const { return other < *this; }
    bool operator>=(const BString &other) const { return other <= *this; }
    bool caselessEqual(const BString &other) const;
    int caselessCmp(const BString &other) const;

    int length() const noexcept { return m_header ? m_header->length : 0; }
    // Never null: an empty string reads as an empty text.
    operator const char16_t *() const noexcept { return m_header && m_header->text ? m_header->text : u""; }
    std::u16string_view view() const noexcept
    {
        return m_header ? std::u16string_view(m_header->text, size_t(m_header->length)) : std::u16string_view();
    }
    char16_t character(unsigned index) const;
    UnitRef character(unsigned index);
    void alloc(int units);
    // Gives a null string its header (capacity 8) so that its buffer exists.
    void newHeader();

    // Observers of the representation (diagnostics and tests).
    int capacity() const noexcept { return m_header ? m_header->capacity : 0; }
    int referenceCount() const noexcept { return m_header ? m_header->references.load(std::memory_order_relaxed) : 0; }
    bool isNull() const noexcept { return m_header == nullptr; }

    // Searching: -1 when nothing is found.
    int find(const char16_t *text, int start = 0) const;
    int find(char16_t unit, int start = 0) const;
    int caselessfind(const char16_t *text, int start = 0) const;
    int reversefind(const char16_t *text, int start) const;
    int reversefind(char16_t unit, int start) const;
    int findchr(const char16_t *set, int start = 0) const;
    int reversefindchr(const char16_t *set, int start) const;

    // Substrings and editing in place.
    BString substr(int start, int count) const;
    BString substr(int start) const;
    void insert(int position, const BString &text);
    void insertchrs(int position, int count, char16_t unit);
    // Lengthens the string by `count` units and answers where they start, for the
    // caller to write all of them before the string is used again: a decoder
    // writes its output in place, with no fill and no copy.
    char16_t *extend(int count);
    void replace(int position, int count, const BString &text);
    void replace(int position, int count, const char16_t *text);
    void findreplace(const char16_t *find, const char16_t *replacement, int start = 0);
    void findreplacecaseless(const char16_t *find, const char16_t *replacement, int start = 0);
    void remove(int position, int count);
    void trunc(int length);
    void trimLeft(const BString &set = BString(u" \t\v\f\r\n"));
    void trimRight(const BString &set = BString(u" \t\v\f\r\n"));
    void toupper();
    void tolower();
    void format(const char16_t *format, ...);

    // Number parsing: leading white space and a sign are accepted, trailing text ignored.
    lodrin::optional<long> toLong() const;
    lodrin::optional<int> toInt() const;
    bool toInt(int &out) const;
    lodrin::optional<unsigned int> toUInt() const;

    // Decoding of 8-bit texts. A null pointer throws std::exception.
    static BString __UTF8ToBString(const char *bytes);
    static BString __UTF8ToBString(const char *bytes, int count);
    static BString __ASCIIToBString(const char *text);
    static BString __ASCIIToBString(const char *text, int count);

private:
    friend class UnitRef;
    explicit BString(Header *header) noexcept : m_header(header) {}

    static Header *makeHeader(int32_t capacity);
    static void releaseHeader(Header *header) noexcept;
    void release() noexcept;
    void ensureHeader();
    void detach();
    bool grow(int32_t units);
    void appendUnits(const char16_t *units, int32_t count, const char *failure);
    void assignUnits(const char16_t *units, int32_t count);
    void cutTo(int32_t length);
    void writable(const char *failure);
    void spliceUnits(int32_t position, int32_t count, const char16_t *units, int32_t unitCount,
                     char16_t pad, const char *failure);
    void replaceAll(const char16_t *find, const char16_t *replacement, int start, bool caseless,
                    const char *nullFailure, const char *failure);

    Header *m_header;
};

BString operator+(const char16_t *text, const BString &string);
std::wostream &operator<<(std::wostream &stream, BString string);

} // namespace Bstrlib

template <>
struct std::hash<Bstrlib::BString>
{
    size_t operator()(const Bstrlib::BString &s) const noexcept
    {
        return std::hash<std::u16string_view>{}(s.view());
    }
};
