/*
 * Creates, resizes and fills the pixel buffer. Create and Reshape share one size check and report
 * through an optional error code, which is 0 on success. Reshape keeps its memory while the new
 * size fits m_capacity, so the capacity can exceed the pixels in use.
 */
#include "platform/gdi/Dib.h"

#include <algorithm>
#include <new>

namespace platform::gdi {

bool Dib::Fits(int width, int height) noexcept
{
    // Multiplied in 64 bits, as two large ints would overflow: 20000 x 20000 is 400,000,000, above
    // the limit of 268,435,456, and is refused.
    return width >= 1 && height >= 1 && int64_t(width) * int64_t(height) <= (int64_t(1) << 28);
}

std::unique_ptr<Dib> Dib::Create(int width, int height, uint32_t *error)
{
    uint32_t code = 0;
    std::unique_ptr<Dib> result;
    if (!Fits(width, height)) {
        code = ERROR_INVALID_PARAMETER;
    } else {
        std::unique_ptr<uint16_t[]> pixels(new (std::nothrow) uint16_t[size_t((width + 1) & ~1) * size_t(height)]());
        if (pixels)
            result.reset(new (std::nothrow) Dib(width, height, std::move(pixels)));
        if (!result)
            code = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (error)
        *error = code;
    return result;
}

bool Dib::Reshape(int width, int height, uint32_t *error)
{
    uint32_t code = 0;
    if (!Fits(width, height)) {
        code = ERROR_INVALID_PARAMETER;
    } else {
        const size_t needed = size_t((width + 1) & ~1) * size_t(height);
        if (needed > m_capacity) {
            // Not zeroed here, since the fill below covers new and kept memory alike. The old
            // pixels go once the new ones exist, so a failure changes nothing.
            std::unique_ptr<uint16_t[]> pixels(new (std::nothrow) uint16_t[needed]);
            if (pixels) {
                m_pixels = std::move(pixels);
                m_capacity = needed;
            } else {
                code = ERROR_NOT_ENOUGH_MEMORY;
            }
        }
        if (code == 0) {
            m_width = width;
            m_height = height;
            std::fill_n(m_pixels.get(), needed, uint16_t(0));
        }
    }
    if (error)
        *error = code;
    return code == 0;
}

void Dib::Fill(const Rect &rect, COLORREF color)
{
    // Right and bottom are exclusive: -5 to 3 fills columns 0 to 2.
    const int left = std::max(rect.left, 0), right = std::min(rect.right, m_width);
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, m_height);
    if (left >= right || top >= bottom)
        return;
    const uint16_t value = To565(color);
    for (int y = top; y < bottom; ++y)
        std::fill_n(m_pixels.get() + size_t(y) * size_t(Stride()) + size_t(left), right - left, value);
}

} // namespace platform::gdi
