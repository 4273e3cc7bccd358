/*
 * Flattens a parsed document into index-linked arrays of elements and attributes, with the value
 * text pooled in one string. The constructor walks the parser's nodes once, and Keep copies each
 * distinct value into the pool. Afterwards nothing here refers to the parser's memory, and Utf16
 * converts pooled values on demand.
 */
#include "tavra/src/XmlTree.h"

#include <utility>

namespace tavra {

XmlTree::XmlTree(XmlDocumentBuffer::Node &document)
{
    std::unordered_map<std::string_view, uint32_t> seen;
    // Each element is placed, then its children in order after it, an explicit
    // stack standing for the parser's nesting (bounded by the document's depth).
    struct Pending {
        XmlDocumentBuffer::Node *node;
        uint32_t index;
    };
    std::vector<Pending> pending;
    m_elements.emplace_back();
    pending.push_back({&document, 0});
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        // This reference is good only until the emplace_back calls below, which may move the
        // array; firstChild is therefore set through the index again.
        Element &element = m_elements[at.index];
        element.named = at.node->name_size() != 0;
        element.name = NameHashUtf8(at.node->name(), at.node->name_size());
        element.value = Keep({at.node->value(), at.node->value_size()}, seen);
        // An element's attributes are appended in one go before another element is taken, so a
        // start and a count describe them.
        element.firstAttribute = uint32_t(m_attributes.size());
        for (auto *attribute = at.node->first_attribute(); attribute; attribute = attribute->next_attribute())
            m_attributes.push_back({NameHashUtf8(attribute->name(), attribute->name_size()),
                                    Keep({attribute->value(), attribute->value_size()}, seen)});
        element.attributeCount = uint32_t(m_attributes.size()) - element.firstAttribute;
        // The children get their places now, linked in document order; their own
        // contents are filled in as they come off the stack.
        const size_t first = m_elements.size();
        for (auto *child = at.node->first_node(); child; child = child->next_sibling())
            m_elements.emplace_back();
        const size_t count = m_elements.size() - first;
        if (count == 0)
            continue;
        m_elements[at.index].firstChild = uint32_t(first);
        size_t index = first;
        for (auto *child = at.node->first_node(); child; child = child->next_sibling(), ++index) {
            // Siblings sit next to each other: with first = 1 and count = 3, element 1 links to 2,
            // 2 to 3, and 3 keeps kNone.
            if (index + 1 < first + count)
                m_elements[index].nextSibling = uint32_t(index + 1);
            pending.push_back({child, uint32_t(index)});
        }
    }
    m_elements.shrink_to_fit();
    m_attributes.shrink_to_fit();
    m_values.shrink_to_fit();
}

XmlTree::Text XmlTree::Keep(std::string_view text, std::unordered_map<std::string_view, uint32_t> &seen)
{
    if (text.empty())
        return {};
    // The keys view the parser's text, not m_values, whose storage moves as it grows.
    auto [entry, added] = seen.try_emplace(text, uint32_t(m_values.size()));
    if (added)
        m_values.append(text);
    return {entry->second, uint32_t(text.size())};
}

const char16_t *XmlTree::Utf16(Text text)
{
    if (text.size == 0)
        return u"";
    // The offset alone identifies a text because Keep gives different non-empty texts different
    // offsets. Map entries stay put on rehash, so returned pointers remain valid.
    auto [entry, added] = m_texts.try_emplace(text.offset);
    if (added)
        AppendUtf16(entry->second, m_values.data() + text.offset, text.size);
    return entry->second.c_str();
}

} // namespace tavra
