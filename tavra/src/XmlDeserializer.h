#pragma once

#include "tavra/include/IDeserializer.h"
#include "tavra/src/XmlTree.h"

#include <cstddef>

namespace tavra {

// Reader of XML movie documents (".tvx"): UTF-16 text with a byte-order mark,
// parsed once and kept as an XmlTree; elements are nodes and attributes their values.
class XmlDeserializer : public IDeserializer {
public:
    bool Load(const char16_t *path) override;
    // Load from the file's bytes already in memory; path only names the document.
    bool LoadFromMemory(const void *data, size_t size, const char16_t *path);

    bool GetChild(uint32_t name, IDeserializerNode::Ptr &child) override;
    // A node for the document itself: no name, no values, the top-level nodes as children.
    bool GetRoot(IDeserializerNode::Ptr &root) override;
    bool GetChildren(uint32_t name, IDeserializerNode::List &children) override;
    bool GetChildren(IDeserializerNode::List &children) override;

private:
    bool Prepare(const char16_t *path);
    bool Keep(XmlDocumentBuffer &buffer);

    boost::intrusive_ptr<XmlTree> m_tree;
};

} // namespace tavra
