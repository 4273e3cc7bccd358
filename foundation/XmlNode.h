#pragma once
// A value referring to one node of a parsed XML document; it keeps the document
// alive. A node with neither is invalid.
#include <memory>

#include "foundation/BString.h"

namespace rapidxml {
template <class Ch>
class xml_node;
}

namespace lodrin {

class XmlDocument;

class XmlNode {
public:
    using Node = rapidxml::xml_node<char>;

    XmlNode() = default;
    XmlNode(std::shared_ptr<XmlDocument> document, Node *node) noexcept;

    bool IsValid() const noexcept { return m_document && m_node; }
    explicit operator bool() const noexcept { return IsValid(); }

    // The first child (the following sibling) whose name equals `name`; with a
    // null name, the first of any kind. Invalid when there is none.
    XmlNode GetChild(const char16_t *name) const;
    XmlNode GetNextSibling(const char16_t *name) const;

    // Empty for an invalid node.
    Bstrlib::BString GetName() const;
    // An element's value is its first text child's.
    Bstrlib::BString GetValue() const;
    // The value of the first attribute of that name; empty when absent.
    Bstrlib::BString GetAttribute(const char16_t *name) const;
    bool HasAttribute(const char16_t *name) const;
    bool IsElement() const noexcept;

    Node *GetNode() const noexcept { return m_node; }

private:
    std::shared_ptr<XmlDocument> m_document;
    Node *m_node = nullptr;
};

} // namespace lodrin
