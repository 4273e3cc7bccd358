/*
 * Owns one bitmap that a decoder fills from the top row down and that is then reshaped in place.
 * The expected order is Allocate, writing through Row, then Orient and DropOpaqueAlpha, and last
 * Release; four-byte pixels can no longer be written through Row once the alpha is dropped.
 * Whatever bitmap is still held at the end is unloaded by the destructor.
 */
#include "platform/imaging/FreeImageTarget.h"

#include "platform/imaging/FreeImageLibrary.h"

#include <utility>

namespace platform::imaging {

FreeImageTarget::~FreeImageTarget()
{
    if (m_bitmap)
        FreeImage().Unload(m_bitmap);
}

bool FreeImageTarget::Allocate(std::uint32_t width, std::uint32_t height)
{
    if (m_bitmap)
        FreeImage().Unload(m_bitmap);
    m_bitmap = FreeImage().Allocate(int(width), int(height), 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                    FI_RGBA_BLUE_MASK);
    m_height = m_bitmap ? height : 0;
    return m_bitmap != nullptr;
}

std::uint8_t *FreeImageTarget::Row(std::uint32_t y)
{
    // The library keeps the bottom row first.
    return FreeImage().GetScanLine(m_bitmap, int(m_height - 1 - y));
}

bool FreeImageTarget::Orient(int orientation)
{
    // Orientation 1 and values out of range leave the bitmap alone and count as success if there
    // is one.
    if (!m_bitmap || orientation < 2 || orientation > 8)
        return m_bitmap != nullptr;
    const FreeImageLibrary &library = FreeImage();
    // The library turns counter-clockwise; 5 and 7 are a quarter turn and a mirror.
    double angle = 0;
    switch (orientation) {
    case 3: angle = 180; break;
    case 5:
    case 6:
    case 7: angle = -90; break;
    case 8: angle = 90; break;
    default: break;
    }
    if (angle != 0) {
        // The old bitmap is given up only once the turned one exists, so a failed turn loses
        // nothing.
        FIBITMAP *turned = library.Rotate(m_bitmap, angle, nullptr);
        if (!turned)
            return false;
        library.Unload(m_bitmap);
        m_bitmap = turned;
        // A quarter turn swaps the sides, and Row counts from this height.
        m_height = library.GetHeight(m_bitmap);
    }
    if (orientation == 2 || orientation == 5)
        return library.FlipHorizontal(m_bitmap) != FALSE;
    if (orientation == 4 || orientation == 7)
        return library.FlipVertical(m_bitmap) != FALSE;
    return true;
}

bool FreeImageTarget::DropOpaqueAlpha()
{
    if (!m_bitmap)
        return false;
    const FreeImageLibrary &library = FreeImage();
    if (library.GetBPP(m_bitmap) != 32)
        return true;
    const unsigned width = library.GetWidth(m_bitmap), height = library.GetHeight(m_bitmap);
    // One pixel that is not fully opaque is enough to keep the 32-bit bitmap.
    for (unsigned y = 0; y < height; ++y) {
        const BYTE *row = library.GetScanLine(m_bitmap, int(y));
        for (unsigned x = 0; x < width; ++x) {
            if (row[x * 4 + FI_RGBA_ALPHA] != 0xFF)
                return true;
        }
    }
    FIBITMAP *opaque = library.ConvertTo24Bits(m_bitmap);
    if (!opaque)
        return false;
    library.Unload(m_bitmap);
    m_bitmap = opaque;
    return true;
}

// Leaves the target empty, so the destructor will not unload what the caller now owns.
FIBITMAP *FreeImageTarget::Release() noexcept
{
    m_height = 0;
    return std::exchange(m_bitmap, nullptr);
}

} // namespace platform::imaging
