/*
 * Allocates the zero-filled pixel memory that a reader fills row by row.
 */
#include "platform/imaging/PixelBuffer.h"

#include <new>

namespace platform::imaging {

bool PixelBuffer::Allocate(std::uint32_t width, std::uint32_t height)
{
    try {
        m_pixels.assign(std::size_t(width) * height * 4, 0);
    } catch (const std::bad_alloc &) {
        // The sides return to 0 with the pixels, so they never describe memory that is gone.
        m_pixels.clear();
        m_width = m_height = 0;
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

} // namespace platform::imaging
