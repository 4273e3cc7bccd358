#pragma once

#include "foundation/RefCounted.h"

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace tavra {

// The text of one XML document and the tree parsed in place in it, for as long as
// its reader reads it. The file is UTF-16; the parser misreads
// UTF-16 units whose low byte looks like markup, so the text is kept and parsed as
// UTF-8 and names and values are converted back as they are read.
class XmlDocumentBuffer : public RefCounted {
public:
    using Node = rapidxml::xml_node<char>;
    using Attribute = rapidxml::xml_attribute<char>;

    // Deeper element nesting than this is refused before parsing: the parser
    // recurses once per level.
    static constexpr int kMaxDepth = 1024;

    // Reads a UTF-16 file that starts with a byte-order mark (either order; the
    // text is little-endian) and parses it. False for a missing, empty or unmarked
    // file and for text that is not well-formed.
    bool LoadFile(const char16_t *path);
    // The same from the file's bytes in memory.
    bool LoadBytes(const void *bytes, size_t size);

    Node *GetDocument() { return m_parsed ? &m_document : nullptr; }

private:
    bool Parse(std::u16string_view text);

    std::string m_text;
    rapidxml::xml_document<char> m_document;
    bool m_parsed = false;
};

// NameHash of a UTF-8 name as its UTF-16 units would give it.
uint32_t NameHashUtf8(const char *utf8, size_t bytes);

// Appends the UTF-16 form of a UTF-8 text.
void AppendUtf16(std::u16string &out, const char *utf8, size_t bytes);

} // namespace tavra
