#pragma once

#include "foundation/RefCounted.h"
#include "tavra/src/XmlDocumentBuffer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavra {

// What the movie readers use of a parsed XML document, kept compactly: element
// names as their hashes, attributes as hashes and values, and the values' text
// once for equal texts. A movie keeps its library's subtrees for as long as it
// runs, so the parser's tree and the document's text (several times the size)
// go once this is built.
class XmlTree : public RefCounted {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    struct Text {
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    struct Attribute {
        uint32_t name = 0; // NameHash of the name
        Text value;
    };
    struct Element {
        uint32_t name = 0;   // NameHash of the name; 0 for text and the document
        bool named = false;  // text and the document have no name
        Text value;          // an element's first text, or the text itself
        uint32_t firstAttribute = 0;
        uint32_t attributeCount = 0;
        uint32_t firstChild = kNone;
        uint32_t nextSibling = kNone;
    };

    // The document itself is element 0.
    explicit XmlTree(XmlDocumentBuffer::Node &document);

    const Element &At(uint32_t index) const { return m_elements[index]; }
    std::span<const Attribute> Attributes(const Element &element) const
    {
        return {m_attributes.data() + element.firstAttribute, element.attributeCount};
    }
    std::string_view Utf8(Text text) const { return {m_values.data() + text.offset, text.size}; }
    // A value in UTF-16, converted once and living as long as the tree.
    const char16_t *Utf16(Text text);

private:
    Text Keep(std::string_view text, std::unordered_map<std::string_view, uint32_t> &seen);

    std::vector<Element> m_elements;
    std::vector<Attribute> m_attributes;
    std::string m_values;
    std::unordered_map<uint32_t, std::u16string> m_texts;
};

} // namespace tavra
