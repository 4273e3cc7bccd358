#pragma once
// A 16-bit pixel buffer that sessions render into: rows of width x 2 bytes rounded
// up to 4.
#include <cstdint>

namespace caps {

// The allocation the kit's buffers use; null (logged with the size) when memory
// cannot be had.
void *CapsAlloc(std::uint32_t size);
void CapsFree(void *memory);

class Buffer {
public:
    Buffer() = default;
    ~Buffer() { Free(); }
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;

    // False (logged, size and stride 0) when the pixels cannot be allocated.
    bool Allocate(int width, int height);
    void Free();

    std::uint32_t size = 0;
    std::uint8_t *pixels = nullptr;
    std::uint32_t bytesPerRow = 0;
};

} // namespace caps
