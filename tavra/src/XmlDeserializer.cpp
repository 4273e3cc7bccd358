/*
 * Loads an XML document into an XmlTree and hands out nodes over it. Both loaders run Prepare,
 * parse into a temporary buffer and let Keep build the tree, the only part that stays. Element 0
 * of the tree is the document itself, where the child lookups start.
 */
#include "tavra/src/XmlDeserializer.h"

#include "tavra/include/Path.h"
#include "tavra/src/XmlDeserializerNode.h"

namespace tavra {

bool XmlDeserializer::Prepare(const char16_t *path)
{
    // Dropped before any check, so a failed load leaves no document and the getters return false.
    m_tree.reset();
    if (!path)
        return false;
    RemoveFileSpec(path, directory);
    return true;
}

bool XmlDeserializer::Keep(XmlDocumentBuffer &buffer)
{
    XmlDocumentBuffer::Node *document = buffer.GetDocument();
    if (!document)
        return false;
    m_tree = new XmlTree(*document);
    return true;
}

bool XmlDeserializer::Load(const char16_t *path)
{
    if (!Prepare(path))
        return false;
    XmlDocumentBuffer buffer;
    return buffer.LoadFile(path) && Keep(buffer);
}

bool XmlDeserializer::LoadFromMemory(const void *data, size_t size, const char16_t *path)
{
    if (!Prepare(path))
        return false;
    XmlDocumentBuffer buffer;
    return buffer.LoadBytes(data, size) && Keep(buffer);
}

bool XmlDeserializer::GetChild(uint32_t name, IDeserializerNode::Ptr &child)
{
    return m_tree && XmlDeserializerNode::FindChild(m_tree, 0, directory, name, child);
}

bool XmlDeserializer::GetRoot(IDeserializerNode::Ptr &root)
{
    if (!m_tree)
        return false;
    root = new XmlDeserializerNode(directory, m_tree, 0);
    return true;
}

bool XmlDeserializer::GetChildren(uint32_t name, IDeserializerNode::List &children)
{
    // With a document loaded this succeeds even if no child matches.
    return m_tree && XmlDeserializerNode::AppendChildren(m_tree, 0, directory, &name, children);
}

bool XmlDeserializer::GetChildren(IDeserializerNode::List &children)
{
    return m_tree && XmlDeserializerNode::AppendChildren(m_tree, 0, directory, nullptr, children);
}

} // namespace tavra
