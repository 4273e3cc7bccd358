/*
 * Turns the UTF-16 bytes of a file or memory block into a parsed document, and hashes and converts
 * the UTF-8 names and values read from it. Both loaders copy the input into a zero-padded buffer
 * and hand it to Parse, which converts it, checks its nesting and parses it in place. The nodes
 * point into m_text, so they are usable only until the next load.
 */
#include "tavra/src/XmlDocumentBuffer.h"

#include "foundation/XmlNesting.h"
#include "platform/text/Utf.h"
#include "tavra/include/Debug.h"
#include "tavra/include/FileStream.h"
#include "tavra/include/NameHash.h"

#include <bit>
#include <climits>
#include <cstring>
#include <vector>

namespace tavra {

namespace {

static_assert(std::endian::native == std::endian::little, "documents are read as little-endian UTF-16");

// Document trees never need closing tags that do not match their elements.
constexpr int kParseFlags = rapidxml::parse_validate_closing_tags;

} // namespace

bool XmlDocumentBuffer::LoadFile(const char16_t *path)
{
    if (!path)
        return false;
    FileStream file;
    if (!file.Open(path, 3))
        return false;
    const int size = file.GetSize();
    if (size <= 0 || size > INT_MAX - 4)
        return false;
    // Zero-filled with a spare unit, so the text ends in a 0 unit even for an odd size.
    std::vector<char16_t> units(size_t(size) / 2 + 2, u'\0');
    const int read = file.Read(units.data(), size);
    file.Close();
    if (read != size)
        return false;
    // The view ends at the first 0 unit. For 5 bytes the buffer has 4 units: the last stays 0, and
    // the odd byte is the low half of the third.
    return Parse(std::u16string_view(units.data()));
}

bool XmlDocumentBuffer::LoadBytes(const void *bytes, size_t size)
{
    if (!bytes || size == 0 || size > INT_MAX - 4)
        return false;
    std::vector<char16_t> units(size / 2 + 2, u'\0');
    std::memcpy(units.data(), bytes, size);
    return Parse(std::u16string_view(units.data()));
}

bool XmlDocumentBuffer::Parse(std::u16string_view text)
{
    // Reset first, so that a failed load leaves GetDocument returning null and no node refers to
    // the text about to be replaced.
    m_parsed = false;
    m_document.clear();
    if (text.empty() || (text[0] != 0xfeff && text[0] != 0xfffe))
        return false;
    m_text = platform::text::ToUtf8(text.substr(1));
    if (!lodrin::XmlNestsWithin(m_text.c_str(), kMaxDepth)) {
        Debug::Trace(u"XmlDocumentBuffer: elements nest deeper than %d levels\n", kMaxDepth);
        return false;
    }
    try {
        m_document.parse<kParseFlags>(m_text.data());
    } catch (const rapidxml::parse_error &error) {
        Debug::Trace("XmlDocumentBuffer: %s at offset %ld\n", error.what(),
                     long(error.where<char>() - m_text.data()));
        m_document.clear();
        return false;
    }
    m_parsed = true;
    return true;
}

uint32_t NameHashUtf8(const char *utf8, size_t bytes)
{
    uint32_t h = 5381;
    for (size_t i = 0; i < bytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // One non-ASCII byte restarts the hash over the whole name as UTF-16 units, since bytes
        // and units agree only for ASCII.
        if (c >= 0x80) {
            std::u16string units;
            AppendUtf16(units, utf8, bytes);
            return NameHash(units.data(), units.size());
        }
        h = h * 33 + c;
    }
    return bytes == 0 ? 0 : (h & 0x7fffffff);
}

void AppendUtf16(std::u16string &out, const char *utf8, size_t bytes)
{
    platform::text::AppendUtf16(out, std::string_view(utf8, bytes));
}

} // namespace tavra
