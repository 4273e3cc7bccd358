#include "tavra/src/BinaryDeserializerNode.h"

#include "tavra/include/Binary.h"
#include "tavra/include/Color.h"
#include "tavra/include/Debug.h"
#include "tavra/include/Rect.h"
#include "tavra/include/RectF.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector2.h"
#include "tavra/include/Vector3.h"

#include <cstring>
#include <iterator>
#include <string>

namespace tavra {

namespace {

int32_t I32(const uint8_t *p, int index)
{
    return int32_t(ChunkWindow::ReadU32(p + 4 * index));
}

lodrin::fixed F32(const uint8_t *p, int index)
{
    return lodrin::fixed::FromRaw(I32(p, index));
}

// Whether one of the four 16-bit units is 0.
bool HasZeroUnit(uint64_t four)
{
    constexpr uint64_t kOnes = 0x0001000100010001u;
    return ((four - kOnes) & ~four & (kOnes << 15)) != 0;
}

// Units before the first 0 unit, or before the end of the payload.
uint32_t TextLength(const uint8_t *payload, uint32_t bytes, bool &terminated)
{
    const uint32_t units = bytes / 2;
    uint32_t i = 0;
    // Four units at a time up to the four that hold a 0 unit.
    for (; i + 4 <= units; i += 4) {
        uint64_t four;
        std::memcpy(&four, payload + 2 * i, 8);
        if (HasZeroUnit(four))
            break;
    }
    for (; i < units; ++i) {
        if (payload[2 * i] == 0 && payload[2 * i + 1] == 0) {
            terminated = true;
            return i;
        }
    }
    terminated = false;
    return units;
}

uint64_t NameBit(uint32_t name)
{
    return uint64_t(1) << (name & 63);
}

} // namespace

BinaryDeserializerNode::BinaryDeserializerNode(const Bstrlib::BString &dir, uint32_t name, ChunkWindow window,
                                               BufferPtr buffer)
    : m_name(name), m_window(window), m_buffer(std::move(buffer))
{
    directory = dir;
}

const uint8_t *BinaryDeserializerNode::FixedValue(uint32_t name, uint32_t bytes)
{
    ChunkWindow::Chunk chunk;
    if (!m_window.Find(ChunkWindow::kValue, name, chunk))
        return nullptr;
    if (chunk.size != bytes) {
        Debug::Trace(u"BinaryDeserializerNode: value 0x%x of node 0x%x holds %u bytes, %u expected\n", name, m_name,
                     chunk.size, bytes);
        return nullptr;
    }
    return chunk.payload;
}

bool BinaryDeserializerNode::GetValue(uint32_t name, Binary &value)
{
    ChunkWindow::Chunk chunk;
    if (!m_window.Find(ChunkWindow::kValue, name, chunk) || chunk.size == 0)
        return false;
    if (!value.Resize(chunk.size))
        return false;
    std::memcpy(value.GetData(), chunk.payload, chunk.size);
    return true;
}

bool BinaryDeserializerNode::GetValue(uint32_t name, Vector3 &value)
{
    const uint8_t *p = FixedValue(name, 12);
    if (!p)
        return false;
    value = Vector3(F32(p, 0), F32(p, 1), F32(p, 2));
    return true;
}

bool BinaryDeserializerNode::GetValue(uint32_t name, Vector2 &value)
{
    const uint8_t *p = FixedValue(name, 8);
    if (!p)
        return false;
    value = Vector2(F32(p, 0), F32(p, 1));
    return true;
}

bool BinaryDeserializerNode::GetValue(uint32_t name, RectF &value)
{
    const uint8_t *p = FixedValue(name, 16);
    if (!p)
        return false;
    value = RectF(F32(p, 0), F32(p, 1), F32(p, 2), F32(p, 3));
    return true;
}

bool BinaryDeserializerNode::GetValue(uint32_t name, Rect &value)
{
    const uint8_t *p = FixedValue(name, 16);
    if (!p)
        return false;
    value = Rect(I32(p, 0), I32(p, 1), I32(p, 2), I32(p, 3));
    return true;
}

bool BinaryDeserializerNode::GetValue(uint32_t name, Size &value)
{
    const uint8_t *p = FixedValue(name, 8);
    if (!p)
        return false;
    value = Size(F32(p, 0), F32(p, 1));
    return true;
}

bool BinaryDeserializerNode::GetValue(uint32_t name, Color &value)
{
    const uint8_t *p = FixedValue(name, 4);
    if (!p)
        return false;
    value = Color(p[0], p[1], p[2], p[3]);
    return true;
}

bool BinaryDeserializerNode::GetValue(uint32_t name, Bstrlib::BString &value)
{
    ChunkWindow::Chunk chunk;
    if (!m_window.Find(ChunkWindow::kValue, name, chunk))
        return false;
    bool terminated;
    const uint32_t length = TextLength(chunk.payload, chunk.size, terminated);
    // Payloads carry no alignment: one at an odd address is copied out before
    // it is read as text; any other is read in place.
    char16_t small[128];
    std::u16string large;
    const char16_t *units = reinterpret_cast<const char16_t *>(chunk.payload);
    if (reinterpret_cast<uintptr_t>(chunk.payload) % alignof(char16_t) != 0) {
        char16_t *copy = small;
        if (length >= std::size(small)) {
            large.resize(length);
            copy = large.data();
        }
        std::memcpy(copy, chunk.payload, size_t(length) * 2);
        units = copy;
    }
    // A string that holds the text already is left as it is: a caller reading
    // the type of every object into one string reads the same type in runs.
    if (length != 0 && value.length() == int32_t(length) &&
        std::memcmp(value.view().data(), units, size_t(length) * 2) == 0)
        return true;
    // A string that only the caller holds keeps its buffer: a caller reading
    // many values into one string then allocates once.
    if (value.referenceCount() == 1) {
        value = Bstrlib::tagbstring{0, int32_t(length), const_cast<char16_t *>(units)};
        return true;
    }
    value = Bstrlib::BString(units, int(length));
    return true;
}

bool BinaryDeserializerNode::GetValue(uint32_t name, int &value)
{
    const uint8_t *p = FixedValue(name, 4);
    if (!p)
        return false;
    value = I32(p, 0);
    return true;
}

bool BinaryDeserializerNode::GetValue(uint32_t name, bool &value)
{
    const uint8_t *p = FixedValue(name, 4);
    if (!p)
        return false;
    value = I32(p, 0) == 1;
    return true;
}

bool BinaryDeserializerNode::GetValue(uint32_t name, const char16_t *&value)
{
    ChunkWindow::Chunk chunk;
    if (!m_window.Find(ChunkWindow::kValue, name, chunk))
        return false;
    bool terminated;
    const uint32_t length = TextLength(chunk.payload, chunk.size, terminated);
    // The caller reads up to a 0 unit: one must lie inside the payload.
    if (!terminated) {
        Debug::Trace(u"BinaryDeserializerNode: text value 0x%x of node 0x%x is not terminated\n", name, m_name);
        return false;
    }
    value = m_buffer->Text(chunk.payload, length);
    return true;
}

bool BinaryDeserializerNode::GetValueHash(uint32_t name, uint32_t &hash)
{
    ChunkWindow::Chunk chunk;
    if (!m_window.Find(ChunkWindow::kValue, name, chunk))
        return false;
    // NameHash over the units in place, with no aligned copy of the text. Four units
    // with no 0 among them go in one step, h * 33^4 plus their own sum (the same
    // value modulo 2^32), so that the chain of multiplications is a quarter as long:
    // every object of a document hashes the names of its properties.
    const uint32_t units = chunk.size / 2;
    uint32_t h = 5381;
    uint32_t i = 0;
    for (; i + 4 <= units; i += 4) {
        uint64_t four;
        std::memcpy(&four, chunk.payload + 2 * i, 8);
        if (HasZeroUnit(four))
            break;
        const uint32_t u0 = uint16_t(four), u1 = uint16_t(four >> 16), u2 = uint16_t(four >> 32),
                       u3 = uint16_t(four >> 48);
        h = h * (33u * 33u * 33u * 33u) + (u0 * (33u * 33u * 33u) + u1 * (33u * 33u) + u2 * 33u + u3);
    }
    for (; i < units; ++i) {
        char16_t unit;
        std::memcpy(&unit, chunk.payload + 2 * i, 2);
        if (unit == 0) {
            hash = i == 0 ? 0 : h & 0x7fffffff;
            return true;
        }
        h = h * 33 + unit;
    }
    Debug::Trace(u"BinaryDeserializerNode: text value 0x%x of node 0x%x is not terminated\n", name, m_name);
    return false;
}

bool BinaryDeserializerNode::GetChild(uint32_t name, Ptr &child)
{
    if (m_nodeNamesKnown && !(m_nodeNames & NameBit(name)))
        return false;
    return FindChild(m_window, m_buffer, directory, name, child);
}

bool BinaryDeserializerNode::GetChildren(uint32_t name, List &children)
{
    AppendChildren(m_window, m_buffer, directory, &name, children);
    return true;
}

bool BinaryDeserializerNode::GetChildren(List &children)
{
    AppendChildren(m_window, m_buffer, directory, nullptr, children);
    return true;
}

bool BinaryDeserializerNode::FindChild(const ChunkWindow &window, const BufferPtr &buffer,
                                       const Bstrlib::BString &directory, uint32_t name, Ptr &child)
{
    ChunkWindow::Chunk chunk;
    if (!window.Find(ChunkWindow::kNode, name, chunk))
        return false;
    child = new BinaryDeserializerNode(directory, chunk.name, ChunkWindow(chunk.payload, chunk.size), buffer);
    return true;
}

bool BinaryDeserializerNode::ForEachChild(uint32_t name, Visit visit, void *context)
{
    // The node left over from the last visit, if nobody kept it.
    boost::intrusive_ptr<BinaryDeserializerNode> child = std::move(m_spare);
    uint64_t names = 0;
    bool stopped = false;
    m_window.ForEach([&](const ChunkWindow::Chunk &chunk) {
        if (chunk.kind != ChunkWindow::kNode)
            return true;
        names |= NameBit(chunk.name);
        if (chunk.name != name)
            return true;
        const ChunkWindow window(chunk.payload, chunk.size);
        // Moved to the next chunk only while nobody else holds it.
        if (child && child->GetRefCount() == 1) {
            child->directory = directory;
            child->m_name = chunk.name;
            child->m_window = window;
            child->m_nodeNamesKnown = false;
        } else {
            child = new BinaryDeserializerNode(directory, chunk.name, window, m_buffer);
        }
        stopped = !visit(context, *child);
        return !stopped;
    });
    if (!stopped) {
        m_nodeNames = names;
        m_nodeNamesKnown = true;
    }
    if (child && child->GetRefCount() == 1 && !m_spare)
        m_spare = std::move(child);
    return true;
}

void BinaryDeserializerNode::AppendChildren(const ChunkWindow &window, const BufferPtr &buffer,
                                            const Bstrlib::BString &directory, const uint32_t *name,
                                            List &children)
{
    window.ForEach([&](const ChunkWindow::Chunk &chunk) {
        if (chunk.kind == ChunkWindow::kNode && (!name || chunk.name == *name))
            children.emplace_back(
                new BinaryDeserializerNode(directory, chunk.name, ChunkWindow(chunk.payload, chunk.size), buffer));
        return true;
    });
}

} // namespace tavra
