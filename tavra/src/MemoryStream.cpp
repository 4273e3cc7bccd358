/*
 * Serves reads and writes from a block of memory that the stream either owns or borrows. Read,
 * Write and Seek share one position, and SetData starts it again at zero. Only an owned block can
 * grow or be resized, and it is released with fast_free, so it must come from the matching
 * allocator.
 */
#include "tavra/include/MemoryStream.h"

#include "platform/script/Script.h"

#include <cstring>

namespace tavra {

MemoryStream::MemoryStream(void *data, int size, bool ownsData)
{
    SetData(data, size, ownsData);
}

MemoryStream::~MemoryStream()
{
    Close();
}

int MemoryStream::ReadAt(void *, int, int)
{
    return -1;
}

int MemoryStream::Read(void *buffer, int count)
{
    // A position before the start (a negative seek) must not read in front of the data.
    if (count < 0 || m_position < 0 || (count > 0 && !buffer))
        return -1;
    // All or nothing: with 10 bytes and position 8, asking for 4 returns -1 and leaves the
    // position at 8.
    if (int64_t(m_position) + count > m_size)
        return -1;
    if (count)
        std::memcpy(buffer, m_data + m_position, size_t(count));
    m_position += count;
    return count;
}

// The position is not clamped to the data; Read and Write check it when they use it. An unknown
// origin leaves it unchanged.
int MemoryStream::Seek(int offset, int origin)
{
    switch (origin) {
    case Begin:
        m_position = offset;
        break;
    case Current:
        m_position = int(int64_t(m_position) + offset);
        break;
    case End:
        m_position = int(int64_t(m_size) + offset);
        break;
    default:
        break;
    }
    return m_position;
}

int MemoryStream::Write(const void *buffer, int count)
{
    if (count < 0 || m_position < 0 || (count > 0 && !buffer))
        return -1;
    const int64_t end = int64_t(m_position) + count;
    // Writing 2 bytes at position 10 of an owned 4-byte block grows it to 12, with bytes 4 to 9
    // zeroed by SetSize. A borrowed block gives -1, a failed allocation 0.
    if (end > m_size) {
        if (!m_ownsData || end > INT32_MAX)
            return -1;
        if (!SetSize(int(end)))
            return 0;
    }
    if (count)
        std::memmove(m_data + m_position, buffer, size_t(count));
    m_position += count;
    return count;
}

void MemoryStream::Close()
{
    if (m_ownsData)
        fast_free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
}

void MemoryStream::SetData(void *data, int size, bool ownsData)
{
    // Must precede the new flag, because Close decides by the old m_ownsData whether to free the
    // old block.
    Close();
    m_data = static_cast<uint8_t *>(data);
    m_size = data && size > 0 ? size : 0;
    m_ownsData = ownsData;
}

bool MemoryStream::SetSize(int size)
{
    if (!m_ownsData || size < 0)
        return false;
    if (size == 0) {
        fast_free(m_data);
        m_data = nullptr;
        m_size = 0;
        return true;
    }
    // Kept apart from m_data so that the old block can still be freed on failure; its contents are
    // then lost.
    void *grown = fast_realloc(m_data, size_t(size));
    if (!grown) {
        fast_free(m_data);
        m_data = nullptr;
        m_size = 0;
        return false;
    }
    m_data = static_cast<uint8_t *>(grown);
    if (size > m_size)
        std::memset(m_data + m_size, 0, size_t(size - m_size));
    m_size = size;
    return true;
}

} // namespace tavra
