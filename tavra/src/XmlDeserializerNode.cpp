/*
 * Presents one element of a shared XmlTree as a deserializer node. A node is only a tree pointer
 * and an element index, so child nodes are made on demand and each holds its own share of the
 * tree. Most typed reads find an attribute by its hashed name, convert its text to UTF-16 in a
 * buffer reused per thread, and scan the numbers from there; binary data comes from the element's
 * own text instead.
 */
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

#include <utility>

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
            // The comma must follow the number at once: "1 ,2" stops after one field, while "1, 2"
            // reads both.
            if (at >= text.size() || text[at] != u',')
                return index;
            ++at;
            while (at < text.size() && platform::text::IsSpace(text[at]))
                ++at;
        }
        // Measures one field as white space, an optional sign and digits, so the scanner sees just
        // this number and not the comma after it.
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
        // The next round expects its comma here. After the last field nothing more is checked, so
        // trailing text is ignored.
        at = end;
    }
    return count;
}

lodrin::fixed Raw(uint32_t bits)
{
    // Attributes hold fixed-point numbers as raw integers: "65536" is 1.0 and "-32768" is -0.5.
    return lodrin::fixed::FromRaw(int32_t(bits));
}

} // namespace

XmlDeserializerNode::XmlDeserializerNode(const Bstrlib::BString &dir, TreePtr tree, uint32_t element)
    : m_tree(std::move(tree)), m_element(element)
{
    directory = dir;
}

uint32_t XmlDeserializerNode::GetName()
{
    return Element().name;
}

const XmlTree::Attribute *XmlDeserializerNode::FindAttribute(uint32_t name) const
{
    // The first attribute with the name wins if there are several.
    for (const XmlTree::Attribute &attribute : m_tree->Attributes(Element())) {
        if (attribute.name == name)
            return &attribute;
    }
    return nullptr;
}

bool XmlDeserializerNode::AttributeText(uint32_t name, std::u16string &text) const
{
    const auto *attribute = FindAttribute(name);
    if (!attribute)
        return false;
    // The caller's text is cleared only once the attribute is found; a missing one leaves it as it
    // was.
    text.clear();
    const std::string_view value = m_tree->Utf8(attribute->value);
    AppendUtf16(text, value.data(), value.size());
    return true;
}

// The name is ignored: the bytes are the Base64 text of the element itself. Missing text leaves
// value untouched, while text that cannot be decoded frees it.
bool XmlDeserializerNode::GetValue(uint32_t, Binary &value)
{
    const std::string_view base64 = m_tree->Utf8(Element().value);
    if (base64.empty())
        return false;
    std::u16string text;
    AppendUtf16(text, base64.data(), base64.size());
    const size_t size = Base64DecodedSize(text.data(), unsigned(text.size()));
    // Tested before the cast below, which would otherwise cut a larger size down to 32 bits.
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
    // The buffer was sized from the text before decoding; this brings it to the number of bytes
    // really written.
    return value.Resize(uint32_t(written));
}

bool XmlDeserializerNode::GetValue(uint32_t name, Vector3 &value)
{
    if (!AttributeText(name, t_scratch))
        return false;
    lodrin::fixed *fields[] = {&value.x, &value.y, &value.z};
    // Fields are stored as they are read, so after a failure value may be partly changed: "1,2"
    // sets x and y and returns false.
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
    // Each channel keeps the low 8 bits of its number, in the order in which they are written.
    if (ScanFields(t_scratch, 4, true, [&](int i, uint32_t bits) { channels[i] = uint8_t(bits); }) != 4)
        return false;
    value = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

bool XmlDeserializerNode::GetValue(uint32_t name, Bstrlib::BString &value)
{
    if (!AttributeText(name, t_scratch))
        return false;
    // The string is built from the scratch text, which the next read on this thread overwrites.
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
    // Exactly "True" is true; any other text, "true" and "1" included, reads as false and still
    // counts as found.
    value = m_tree->Utf8(attribute->value) == "True";
    return true;
}

bool XmlDeserializerNode::GetValue(uint32_t name, const char16_t *&value)
{
    const auto *attribute = FindAttribute(name);
    if (!attribute)
        return false;
    // The pointer comes from the tree and not from t_scratch, so later reads on this thread do not
    // overwrite its text.
    value = m_tree->Utf16(attribute->value);
    return true;
}

bool XmlDeserializerNode::GetChild(uint32_t name, Ptr &child)
{
    return FindChild(m_tree, m_element, directory, name, child);
}

bool XmlDeserializerNode::GetChildren(uint32_t name, List &children)
{
    return AppendChildren(m_tree, m_element, directory, &name, children);
}

bool XmlDeserializerNode::GetChildren(List &children)
{
    return AppendChildren(m_tree, m_element, directory, nullptr, children);
}

bool XmlDeserializerNode::FindChild(const TreePtr &tree, uint32_t parent, const Bstrlib::BString &directory,
                                    uint32_t name, Ptr &child)
{
    // Siblings are linked by index and kNone ends the chain, so an element without children skips
    // the loop.
    for (uint32_t at = tree->At(parent).firstChild; at != XmlTree::kNone; at = tree->At(at).nextSibling) {
        // Text has no name and so never matches.
        const XmlTree::Element &node = tree->At(at);
        // The first match in document order is returned; child is left alone when there is none.
        if (node.named && node.name == name) {
            child = new XmlDeserializerNode(directory, tree, at);
            return true;
        }
    }
    return false;
}

bool XmlDeserializerNode::AppendChildren(const TreePtr &tree, uint32_t parent, const Bstrlib::BString &directory,
                                         const uint32_t *name, List &children)
{
    for (uint32_t at = tree->At(parent).firstChild; at != XmlTree::kNone; at = tree->At(at).nextSibling) {
        const XmlTree::Element &node = tree->At(at);
        // A null name takes every child, text included; a given name takes named elements only.
        // Nodes are added after whatever the list already holds.
        if (!name || (node.named && node.name == *name))
            children.emplace_back(new XmlDeserializerNode(directory, tree, at));
    }
    // No match is not a failure: the list is simply left as it was.
    return true;
}

} // namespace tavra
