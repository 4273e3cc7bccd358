/*
 * Answers queries about one parsed node by walking rapidxml's tree, with wanted names turned into
 * UTF-8 for comparison and results turned back into UTF-16. Each node reached by navigation shares
 * the same document, so any of them keeps the whole tree alive. Queries on an invalid node give an
 * invalid node, an empty string or false, so calls can be chained without checks between them.
 */
#include "foundation/XmlNode.h"

#include "platform/text/Utf.h"

#include <rapidxml/rapidxml.hpp>

namespace lodrin {

namespace {

Bstrlib::BString Text(const char *utf8, std::size_t size)
{
    if (size == 0)
        return Bstrlib::BString();
    return Bstrlib::BString(std::u16string_view(platform::text::FromUtf8(std::string_view(utf8, size))));
}

// Null for a null name (any node); the name's UTF-8 otherwise.
const std::string *Wanted(const char16_t *name, std::string &storage)
{
    if (!name)
        return nullptr;
    storage = platform::text::ToUtf8(std::u16string_view(name));
    return &storage;
}

bool NameIs(const XmlNode::Node *node, const std::string *wanted)
{
    // The comparison is exact, including case. Text nodes have an empty name, so an empty wanted
    // name matches them, while a null one matches every node.
    return !wanted || std::string_view(node->name(), node->name_size()) == *wanted;
}

} // namespace

// The node must belong to this document, as only the document's lifetime is held.
XmlNode::XmlNode(std::shared_ptr<XmlDocument> document, Node *node) noexcept
    : m_document(std::move(document)), m_node(node)
{
}

XmlNode XmlNode::GetChild(const char16_t *name) const
{
    if (!IsValid())
        return {};
    // Holds the converted name for the whole loop, since wanted points at it; the conversion runs
    // once, not per child.
    std::string storage;
    const std::string *wanted = Wanted(name, storage);
    for (Node *child = m_node->first_node(); child; child = child->next_sibling())
        if (NameIs(child, wanted))
            return XmlNode(m_document, child);
    return {};
}

XmlNode XmlNode::GetNextSibling(const char16_t *name) const
{
    if (!IsValid())
        return {};
    std::string storage;
    const std::string *wanted = Wanted(name, storage);
    // rapidxml expects a node with a parent here; a root element has one, the document itself.
    for (Node *sibling = m_node->next_sibling(); sibling; sibling = sibling->next_sibling())
        if (NameIs(sibling, wanted))
            return XmlNode(m_document, sibling);
    return {};
}

Bstrlib::BString XmlNode::GetName() const
{
    return IsValid() ? Text(m_node->name(), m_node->name_size()) : Bstrlib::BString();
}

Bstrlib::BString XmlNode::GetValue() const
{
    return IsValid() ? Text(m_node->value(), m_node->value_size()) : Bstrlib::BString();
}

Bstrlib::BString XmlNode::GetAttribute(const char16_t *name) const
{
    // rapidxml would take a null name as any attribute, so it is turned away first.
    if (!IsValid() || !name)
        return {};
    const std::string wanted = platform::text::ToUtf8(std::u16string_view(name));
    auto *attribute = m_node->first_attribute(wanted.data(), wanted.size());
    // An attribute present but empty reads the same as an absent one; HasAttribute tells them
    // apart.
    return attribute ? Text(attribute->value(), attribute->value_size()) : Bstrlib::BString();
}

bool XmlNode::HasAttribute(const char16_t *name) const
{
    if (!IsValid() || !name)
        return false;
    const std::string wanted = platform::text::ToUtf8(std::u16string_view(name));
    return m_node->first_attribute(wanted.data(), wanted.size()) != nullptr;
}

bool XmlNode::IsElement() const noexcept
{
    return IsValid() && m_node->type() == rapidxml::node_element;
}

} // namespace lodrin
