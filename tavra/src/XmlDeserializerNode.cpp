#include "tavra/src/XmlDeserializerNode.h"

#include "platform/text/CaseMapping.h"
#include "platform/text/Scan.h"
#include "tavra/include/Base64.h"
#include "tavra/include/Binary.h"
#include "tavra/include/Color.h"
#include "tavra/include/Rect.h"
#include "tavra/include/RectF.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector2.h"
#include "tavra/include/Vector3.h"

#include <cstring>

namespace tavra {

namespace {

// Attribute texts of numbers are short; one buffer serves every scan of the thread.
thread_local std::u16string t_scratch;

// The scan of "%d, %d, ...": a comma directly after each number, then any white
// space. Calls store(index, bits) for each number as it is read; answers how many
// were read.
template <typename Store>
int ScanFields(std::u16string_view text, int count, bool isUnsigned, Store &&store)
{
    size_t at = 0;
    for (int index = 0; index < count; ++index) {
        if (index > 0) {
            if (at >= text.size() || text[at] != u',')
                return index;
            ++at;
            while (at < text.size() && platform::text::IsSpace(text[at]))
                ++at;
        }
        size_t end = at;
        while (end < text.size() && platform::text::IsSpace(text[end]))
            ++end;
        if (end < text.size() && (text[end] == u'+' || text[end] == u'-'))
            ++end;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
            ++end;
        const std::u16string_view field = text.substr(at, end - at);
        if (isUnsigned) {
            const auto number = platform::text::ScanUInt32(field);
            if (!number)
                return index;
            store(index, *number);
        } else {
            const auto number = platform::text::ScanInt32(field);
            if (!number)
                return index;
            store(index, uint32_t(*number));
        }
        at = end;
    }
    return count;
}

lodrin::fixed Raw(uint32_t bits)
{
    return lodrin::fixed::FromRaw(int32_t(bits));
}

} // namespace

XmlDeserializerNode::XmlDeserializerNode(const Bstrlib::BString &dir, XmlDocumentBuffer::Node *node,
                                         BufferPtr buffer)
    : m_node(node), m_buffer(std::move(buffer))
{
    directory = dir;
}

uint32_t XmlDeserializerNode::GetName()
{
    return m_node ? NameHashUtf8(m_node->name(), m_node->name_size()) : 0;
}

XmlDocumentBuffer::Attribute *XmlDeserializerNode::FindAttribute(uint32_t name) const
{
    if (!m_node)
        return nullptr;
    for (auto *attribute = m_node->first_attribute(); attribute; attribute = attribute->next_attribute()) {
        if (NameHashUtf8(attribute->name(), attribute->name_size()) == name)
            return attribute;
    }
    return nullptr;
}

bool XmlDeserializerNode::AttributeText(uint32_t name, std::u16string &text) const
{
    const auto *attribute = FindAttribute(name);
    if (!attribute)
        return false;
    text.clear();
    AppendUtf16(text, attribute->value(), attribute->value_size());
    return true;
}

bool XmlDeserializerNode::GetValue(uint32_t, Binary &value)
{
    if (!m_node || m_node->value_size() == 0)
        return false;
    std::u16string text;
    AppendUtf16(text, m_node->value(), m_node->value_size());
    const size_t size = Base64DecodedSize(text.data(), unsigned(text.size()));
    if (size == 0 || size > UINT32_MAX) {
        value.Free();
        return false;
    }
    if (!value.Resize(uint32_t(size)))
        return false;
    const int written = Base64Decode(text.data(), unsigned(text.size()), value.GetData(), value.GetSize());
    if (written <= 0) {
        value.Free();
        return false;
    }
    return value.Resize(uint32_t(written));
}

bool XmlDeserializerNode::GetValue(uint32_t name, Vector3 &value)
{
    if (!AttributeText(name, t_scratch))
        return false;
    lodrin::fixed *fields[] = {&value.x, &value.y, &value.z};
    return ScanFields(t_scratch, 3, false, [&](int i, uint32_t bits) { *fields[i] = Raw(bits); }) == 3;
}

bool XmlDeserializerNode::GetValue(uint32_t name, Vector2 &value)
{
    if (!AttributeText(name, t_scratch))
        return false;
    lodrin::fixed *fields[] = {&value.x, &value.y};
    return ScanFields(t_scratch, 2, false, [&](int i, uint32_t bits) { *fields[i] = Raw(bits); }) == 2;
}

bool XmlDeserializerNode::GetValue(uint32_t name, RectF &value)
{
    if (!AttributeText(name, t_scratch))
        return false;
    lodrin::fixed *fields[] = {&value.x, &value.y, &value.width, &value.height};
    return ScanFields(t_scratch, 4, false, [&](int i, uint32_t bits) { *fields[i] = Raw(bits); }) == 4;
}

bool XmlDeserializerNode::GetValue(uint32_t name, Rect &value)
{
    if (!AttributeText(name, t_scratch))
        return false;
    int32_t *fields[] = {&value.x, &value.y, &value.width, &value.height};
    return ScanFields(t_scratch, 4, false, [&](int i, uint32_t bits) { *fields[i] = int32_t(bits); }) == 4;
}

bool XmlDeserializerNode::GetValue(uint32_t name, Size &value)
{
    if (!AttributeText(name, t_scratch))
        return false;
    lodrin::fixed *fields[] = {&value.width, &value.height};
    return ScanFields(t_scratch, 2, false, [&](int i, uint32_t bits) { *fields[i] = Raw(bits); }) == 2;
}

bool XmlDeserializerNode::GetValue(uint32_t name, Color &value)
{
    if (!AttributeText(name, t_scratch))
        return false;
    // Nothing is stored unless all four channels were read.
    uint8_t channels[4];
    if (ScanFields(t_scratch, 4, true, [&](int i, uint32_t bits) { channels[i] = uint8_t(bits); }) != 4)
        return false;
    value = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

bool XmlDeserializerNode::GetValue(uint32_t name, Bstrlib::BString &value)
{
    if (!AttributeText(name, t_scratch))
        return false;
    value = Bstrlib::BString(std::u16string_view(t_scratch));
    return true;
}

bool XmlDeserializerNode::GetValue(uint32_t name, int &value)
{
    if (!AttributeText(name, t_scratch))
        return false;
    const auto number = platform::text::ScanInt32(t_scratch);
    if (!number)
        return false;
    value = *number;
    return true;
}

bool XmlDeserializerNode::GetValue(uint32_t name, bool &value)
{
    const auto *attribute = FindAttribute(name);
    if (!attribute)
        return false;
    value = attribute->value_size() == 4 && std::memcmp(attribute->value(), "True", 4) == 0;
    return true;
}

bool XmlDeserializerNode::GetValue(uint32_t name, const char16_t *&value)
{
    const auto *attribute = FindAttribute(name);
    if (!attribute)
        return false;
    value = m_buffer->Text(attribute->value(), attribute->value_size());
    return true;
}

bool XmlDeserializerNode::GetChild(uint32_t name, Ptr &child)
{
    return FindChild(m_node, m_buffer, directory, name, child);
}

bool XmlDeserializerNode::GetChildren(uint32_t name, List &children)
{
    return AppendChildren(m_node, m_buffer, directory, &name, children);
}

bool XmlDeserializerNode::GetChildren(List &children)
{
    return AppendChildren(m_node, m_buffer, directory, nullptr, children);
}

bool XmlDeserializerNode::FindChild(XmlDocumentBuffer::Node *parent, const BufferPtr &buffer,
                                    const Bstrlib::BString &directory, uint32_t name, Ptr &child)
{
    if (!parent)
        return false;
    for (auto *node = parent->first_node(); node; node = node->next_sibling()) {
        // Text has no name and so never matches.
        if (node->name_size() != 0 && NameHashUtf8(node->name(), node->name_size()) == name) {
            child = new XmlDeserializerNode(directory, node, buffer);
            return true;
        }
    }
    return false;
}

bool XmlDeserializerNode::AppendChildren(XmlDocumentBuffer::Node *parent, const BufferPtr &buffer,
                                         const Bstrlib::BString &directory, const uint32_t *name,
                                         List &children)
{
    if (!parent)
        return false;
    for (auto *node = parent->first_node(); node; node = node->next_sibling()) {
        if (!name || (node->name_size() != 0 && NameHashUtf8(node->name(), node->name_size()) == *name))
            children.emplace_back(new XmlDeserializerNode(directory, node, buffer));
    }
    return true;
}

} // namespace tavra
