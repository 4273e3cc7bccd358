#include "tavra/src/BinaryDeserializer.h"

#include "platform/script/Script.h"
#include "tavra/include/Debug.h"
#include "tavra/include/FileStream.h"
#include "tavra/include/Path.h"
#include "tavra/src/BinaryDeserializerNode.h"

#include <climits>
#include <cstring>
#include <vector>

namespace tavra {

namespace {

bool Prepare(const char16_t *path, Bstrlib::BString &directory, boost::intrusive_ptr<BinaryDocumentBuffer> &buffer)
{
    if (!path)
        return false;
    RemoveFileSpec(path, directory);
    buffer = new BinaryDocumentBuffer;
    return true;
}

bool Allocate(MemoryStream &stream, size_t size)
{
    if (size == 0 || size > INT_MAX)
        return false;
    void *data = fast_malloc(size);
    if (!data)
        return false;
    stream.SetData(data, int(size), true);
    return true;
}

// Ends of nodes nested deeper than a validation keeps in place: rare, and kept
// out of line so that its loop holds nothing of the vector.
[[gnu::noinline]] void PushDeep(std::vector<uint32_t> &ends, uint32_t end)
{
    ends.push_back(end);
}

[[gnu::noinline]] uint32_t PopDeep(std::vector<uint32_t> &ends)
{
    const uint32_t end = ends.back();
    ends.pop_back();
    return end;
}

} // namespace

bool BinaryDeserializer::Load(const char16_t *path)
{
    if (!Prepare(path, directory, m_buffer))
        return false;
    FileStream file;
    if (!file.Open(path, 3))
        return false;
    const int size = file.GetSize();
    if (size <= 0 || !Allocate(m_buffer->stream, size_t(size)))
        return false;
    // A short read would leave part of the buffer unread: only the whole file counts.
    const int read = file.Read(m_buffer->stream.GetData(), size);
    file.Close();
    if (read != size) {
        Debug::Trace(u"BinaryDeserializer: read %d of %d bytes of %ls\n", read, size, path);
        m_buffer->stream.Close();
        return false;
    }
    return Accept(path);
}

bool BinaryDeserializer::LoadFromMemory(const void *data, size_t size, const char16_t *path)
{
    if (!Prepare(path, directory, m_buffer) || !data || !Allocate(m_buffer->stream, size))
        return false;
    std::memcpy(m_buffer->stream.GetData(), data, size);
    return Accept(path);
}

bool BinaryDeserializer::Accept(const char16_t *path)
{
    MemoryStream &stream = m_buffer->stream;
    uint32_t where = 0;
    if (Validate(stream.GetData(), uint32_t(stream.GetSize()), where))
        return true;
    Debug::Trace(u"BinaryDeserializer: %ls is not a valid document (bad chunk at offset %u of %d bytes)\n", path,
                 where, stream.GetSize());
    stream.Close();
    return false;
}

bool BinaryDeserializer::Validate(const uint8_t *data, uint32_t size, uint32_t &where)
{
    where = 0;
    if (!data || size < ChunkWindow::kHeaderSize)
        return false;
    // Ends of the nodes we are inside, innermost last; no recursion, so nesting
    // depth cannot exhaust the stack. Documents nest a few levels: those ends
    // stay in place, and only a deeper one goes to the heap.
    constexpr uint32_t kInPlace = 32;
    uint32_t ends[kInPlace];
    std::vector<uint32_t> deeper;
    uint32_t depth = 0;
    uint32_t at = 0;
    uint32_t end = size;
    for (;;) {
        while (end - at >= ChunkWindow::kHeaderSize) {
            const uint32_t kind = ChunkWindow::ReadU32(data + at);
            const uint32_t payload = ChunkWindow::ReadU32(data + at + 8);
            if (payload > end - at - ChunkWindow::kHeaderSize) {
                where = at;
                return false;
            }
            at += ChunkWindow::kHeaderSize;
            if (kind == ChunkWindow::kNode) {
                if (depth < kInPlace)
                    ends[depth] = end;
                else
                    PushDeep(deeper, end);
                ++depth;
                end = at + payload;
            } else {
                at += payload;
            }
        }
        // Trailing bytes too few for a header are ignored, as lookups do.
        if (depth == 0)
            return true;
        at = end;
        --depth;
        end = depth < kInPlace ? ends[depth] : PopDeep(deeper);
    }
}

ChunkWindow BinaryDeserializer::Window() const
{
    if (!m_buffer)
        return ChunkWindow();
    return ChunkWindow(m_buffer->stream.GetData(), uint32_t(m_buffer->stream.GetSize()));
}

bool BinaryDeserializer::GetChild(uint32_t name, IDeserializerNode::Ptr &child)
{
    return BinaryDeserializerNode::FindChild(Window(), m_buffer, directory, name, child);
}

bool BinaryDeserializer::GetRoot(IDeserializerNode::Ptr &)
{
    return false;
}

bool BinaryDeserializer::GetChildren(uint32_t name, IDeserializerNode::List &children)
{
    BinaryDeserializerNode::AppendChildren(Window(), m_buffer, directory, &name, children);
    return true;
}

bool BinaryDeserializer::GetChildren(IDeserializerNode::List &children)
{
    BinaryDeserializerNode::AppendChildren(Window(), m_buffer, directory, nullptr, children);
    return true;
}

} // namespace tavra
