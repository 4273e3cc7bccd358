/*
 * Makes and blackens a pixel buffer whose sides are checked before any memory is asked for.
 */
#include "platform/gdi/BitmapSection.h"

#include <algorithm>
#include <new>

namespace platform::gdi {

std::unique_ptr<BitmapSection> BitmapSection::Create(int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    // The trailing () zeroes the pixels; at the limit that is 4096 * 4096 = 16,777,216 of them.
    std::unique_ptr<std::uint32_t[]> bits(new (std::nothrow) std::uint32_t[std::size_t(width) * height]());
    if (!bits)
        return nullptr;
    return std::unique_ptr<BitmapSection>(new BitmapSection(width, height, std::move(bits)));
}

void BitmapSection::Clear() noexcept
{
    std::fill_n(m_bits.get(), std::size_t(m_width) * m_height, 0u);
}

} // namespace platform::gdi
