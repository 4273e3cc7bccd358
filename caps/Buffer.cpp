/*
 * Hands out pixel memory from fast_malloc and takes it back; pointer, stride and size are set
 * together on success and cleared together by Free.
 */
#include "caps/Buffer.h"

#include <cstdlib>
#include <new>

#include "platform/script/Script.h"
#include "caps/AlbumLog.h"

namespace caps {

void *CapsAlloc(std::uint32_t size)
{
    void *memory = fast_malloc(size);
    if (!memory)
        ALBUM_ERROR_VALUE(size);
    return memory;
}

void CapsFree(void *memory)
{
    fast_free(memory);
}

bool Buffer::Allocate(int width, int height)
{
    Free();
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        ALBUM_ERROR();
        return false;
    }
    // Three pixels take 6 bytes and get a stride of 8; at the 8192 limit the whole buffer is
    // 134217728 bytes, which fits 32 bits.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 2 + 3) & ~3u;
    pixels = static_cast<std::uint8_t *>(CapsAlloc(stride * static_cast<std::uint32_t>(height)));
    if (!pixels) {
        ALBUM_ERROR();
        return false;
    }
    bytesPerRow = stride;
    size = stride * static_cast<std::uint32_t>(height);
    return true;
}

void Buffer::Free()
{
    CapsFree(pixels);
    pixels = nullptr;
    size = 0;
    bytesPerRow = 0;
}

} // namespace caps
