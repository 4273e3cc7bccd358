#pragma once
// A top-down 16-bit 5-6-5 pixel buffer: what text is drawn into. Rows start on
// 4-byte boundaries, as the platform's device-independent bitmaps do, so that
// the pixels upload with GL's default unpack alignment.
#include "platform/gdi/Gdi.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::gdi {

class Dib {
public:
    // Null for a width or height below 1 (error ERROR_INVALID_PARAMETER) or when
    // the pixels cannot be allocated (ERROR_NOT_ENOUGH_MEMORY). Pixels start black.
    static std::unique_ptr<Dib> Create(int width, int height, uint32_t *error = nullptr);

    int Width() const noexcept { return m_width; }
    int Height() const noexcept { return m_height; }
    // Pixels from one row to the next.
    int Stride() const noexcept { return (m_width + 1) & ~1; }
    uint16_t *Pixels() noexcept { return m_pixels.get(); }
    const uint16_t *Pixels() const noexcept { return m_pixels.get(); }
    uint16_t At(int x, int y) const noexcept { return m_pixels[size_t(y) * size_t(Stride()) + size_t(x)]; }

    // Clipped to the buffer.
    void Fill(const Rect &rect, COLORREF color);

    // Gives the buffer a new size, pixels black, in the memory it has when that is
    // enough: one buffer serves texts of many sizes. False (the buffer as it was)
    // under the rules of Create.
    bool Reshape(int width, int height, uint32_t *error = nullptr);

    static uint16_t To565(COLORREF color) noexcept
    {
        const uint32_t r = color & 0xff, g = (color >> 8) & 0xff, b = (color >> 16) & 0xff;
        return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    }
    // A pixel as 32-bit 0x00rrggbb, each channel widened to 8 bits.
    static uint32_t ToXrgb(uint16_t pixel) noexcept
    {
        const uint32_t r = (pixel >> 11) & 0x1F, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
        return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }

private:
    Dib(int width, int height, std::unique_ptr<uint16_t[]> pixels) noexcept
        : m_width(width), m_height(height), m_capacity(size_t(Stride()) * size_t(height)), m_pixels(std::move(pixels))
    {
    }

    static bool Fits(int width, int height) noexcept;

    int m_width;
    int m_height;
    size_t m_capacity; // pixels held
    std::unique_ptr<uint16_t[]> m_pixels;
};

} // namespace platform::gdi
