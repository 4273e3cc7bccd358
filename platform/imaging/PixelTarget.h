#pragma once
// Where a picture reader puts its pixels: it asks for the picture's size once the
// header has passed the limits, then fills each row, top row first, with 4 bytes a
// pixel in the order blue, green, red, alpha. Rows may lie anywhere (a library
// bitmap keeps them bottom up), so a reader never assumes one follows another.
#include <cstdint>

namespace platform::imaging {

class PixelTarget {
public:
    virtual ~PixelTarget() = default;
    // False when the memory cannot be had; the reader then gives up.
    virtual bool Allocate(std::uint32_t width, std::uint32_t height) = 0;
    virtual std::uint8_t *Row(std::uint32_t y) = 0;
};

} // namespace platform::imaging
