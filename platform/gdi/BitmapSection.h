#pragma once
// A 32-bit device-independent bitmap section with bit-field masks (red in bits
// 16-23, green 8-15, blue 0-7), rows bottom-up as its positive height says: what
// icons are drawn into before they become engine images.
#include <cstdint>
#include <memory>

namespace platform::gdi {

class BitmapSection {
public:
    static constexpr std::uint32_t kRedMask = 0x00FF0000u;
    static constexpr std::uint32_t kGreenMask = 0x0000FF00u;
    static constexpr std::uint32_t kBlueMask = 0x000000FFu;
    static constexpr int kMaxSide = 4096;

    // Null for a side below 1 or above kMaxSide. Pixels start black.
    static std::unique_ptr<BitmapSection> Create(int width, int height);

    int Width() const noexcept { return m_width; }
    int Height() const noexcept { return m_height; }
    // The rows, bottom row first.
    std::uint32_t *Bits() noexcept { return m_bits.get(); }
    const std::uint32_t *Bits() const noexcept { return m_bits.get(); }
    // The pixel at (x, y) counted from the top-left, as drawing sees it.
    std::uint32_t &At(int x, int y) noexcept { return m_bits[std::size_t(m_height - 1 - y) * m_width + x]; }
    void Clear() noexcept;

private:
    BitmapSection(int width, int height, std::unique_ptr<std::uint32_t[]> bits)
        : m_width(width), m_height(height), m_bits(std::move(bits))
    {
    }

    int m_width;
    int m_height;
    std::unique_ptr<std::uint32_t[]> m_bits;
};

} // namespace platform::gdi
