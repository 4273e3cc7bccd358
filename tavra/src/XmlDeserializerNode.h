#pragma once

#include "tavra/include/IDeserializerNode.h"
#include "tavra/src/XmlTree.h"

#include <string>

namespace tavra {

// One element (or text, or the whole document) of an XML movie document. Values
// are the element's attributes in the text forms "%d", "%d, %d", "%u, %u, %u, %u"
// and so on; a blob is the element's base64 text.
class XmlDeserializerNode : public IDeserializerNode {
public:
    using TreePtr = boost::intrusive_ptr<XmlTree>;

    XmlDeserializerNode(const Bstrlib::BString &directory, TreePtr tree, uint32_t element);

    int GetKind() override { return KindXml; }
    uint32_t GetName() override;

    bool GetValue(uint32_t name, Binary &value) override;
    bool GetValue(uint32_t name, Vector3 &value) override;
    bool GetValue(uint32_t name, Vector2 &value) override;
    bool GetValue(uint32_t name, RectF &value) override;
    bool GetValue(uint32_t name, Rect &value) override;
    bool GetValue(uint32_t name, Size &value) override;
    bool GetValue(uint32_t name, Color &value) override;
    bool GetValue(uint32_t name, Bstrlib::BString &value) override;
    bool GetValue(uint32_t name, int &value) override;
    bool GetValue(uint32_t name, bool &value) override;
    bool GetValue(uint32_t name, const char16_t *&value) override;

    bool GetChild(uint32_t name, Ptr &child) override;
    bool GetChildren(uint32_t name, List &children) override;
    bool GetChildren(List &children) override;

    // The child lookups of an element, shared with the document.
    static bool FindChild(const TreePtr &tree, uint32_t parent, const Bstrlib::BString &directory, uint32_t name,
                          Ptr &child);
    static bool AppendChildren(const TreePtr &tree, uint32_t parent, const Bstrlib::BString &directory,
                               const uint32_t *name, List &children);

private:
    const XmlTree::Attribute *FindAttribute(uint32_t name) const;
    // The attribute's text in UTF-16 in a scratch buffer of the node; false when absent.
    bool AttributeText(uint32_t name, std::u16string &text) const;

    const XmlTree::Element &Element() const { return m_tree->At(m_element); }

    TreePtr m_tree;
    uint32_t m_element;
};

} // namespace tavra
