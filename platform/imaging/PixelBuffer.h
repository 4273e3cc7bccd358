#pragma once
// A picture's pixels in ordinary memory: 4 bytes a pixel (blue, green, red,
// alpha), rows one after another, top row first.
#include "platform/imaging/PixelTarget.h"

#include <cstddef>
#include <vector>

namespace platform::imaging {

class PixelBuffer final : public PixelTarget {
public:
    bool Allocate(std::uint32_t width, std::uint32_t height) override;
    std::uint8_t *Row(std::uint32_t y) override { return m_pixels.data() + std::size_t(y) * m_width * 4; }
    const std::uint8_t *Row(std::uint32_t y) const { return m_pixels.data() + std::size_t(y) * m_width * 4; }

    std::uint32_t Width() const noexcept { return m_width; }
    std::uint32_t Height() const noexcept { return m_height; }

private:
    std::vector<std::uint8_t> m_pixels;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
};

} // namespace platform::imaging
