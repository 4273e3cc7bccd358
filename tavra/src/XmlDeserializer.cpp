#include "tavra/src/XmlDeserializer.h"

#include "tavra/include/Path.h"
#include "tavra/src/XmlDeserializerNode.h"

namespace tavra {

bool XmlDeserializer::Prepare(const char16_t *path)
{
    if (!path)
        return false;
    RemoveFileSpec(path, directory);
    m_buffer = new XmlDocumentBuffer;
    return true;
}

bool XmlDeserializer::Load(const char16_t *path)
{
    return Prepare(path) && m_buffer->LoadFile(path);
}

bool XmlDeserializer::LoadFromMemory(const void *data, size_t size, const char16_t *path)
{
    return Prepare(path) && m_buffer->LoadBytes(data, size);
}

XmlDocumentBuffer::Node *XmlDeserializer::Document() const
{
    return m_buffer ? m_buffer->GetDocument() : nullptr;
}

bool XmlDeserializer::GetChild(uint32_t name, IDeserializerNode::Ptr &child)
{
    return XmlDeserializerNode::FindChild(Document(), m_buffer, directory, name, child);
}

bool XmlDeserializer::GetRoot(IDeserializerNode::Ptr &root)
{
    XmlDocumentBuffer::Node *document = Document();
    if (!document)
        return false;
    root = new XmlDeserializerNode(directory, document, m_buffer);
    return true;
}

bool XmlDeserializer::GetChildren(uint32_t name, IDeserializerNode::List &children)
{
    return XmlDeserializerNode::AppendChildren(Document(), m_buffer, directory, &name, children);
}

bool XmlDeserializer::GetChildren(IDeserializerNode::List &children)
{
    return XmlDeserializerNode::AppendChildren(Document(), m_buffer, directory, nullptr, children);
}

} // namespace tavra
