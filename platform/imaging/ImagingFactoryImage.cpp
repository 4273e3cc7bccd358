/*
 * Owns one FreeImage bitmap along with the type of the picture it came from, and lends out its
 * pixels as a copy. LockBits fills a private buffer and UnlockBits drops it; a non-empty buffer is
 * what marks the image as locked.
 */
#include "platform/imaging/ImagingFactoryImage.h"

#include "platform/imaging/FreeImageLibrary.h"

#include <cstring>

namespace platform::imaging {

ImagingFactoryImage::ImagingFactoryImage(FIBITMAP *bitmap, ImageType type) : m_bitmap(bitmap), m_type(type) {}

ImagingFactoryImage::~ImagingFactoryImage()
{
    if (m_bitmap)
        FreeImage().Unload(m_bitmap);
}

HRESULT ImagingFactoryImage::GetImageInfo(ImageInfo &info) const
{
    if (!m_bitmap)
        return E_FAIL;
    // This is the type given at construction, not one derived from the bitmap.
    info.rawDataFormat = m_type;
    info.width = FreeImage().GetWidth(m_bitmap);
    info.height = FreeImage().GetHeight(m_bitmap);
    info.pixelFormat = FreeImage().GetBPP(m_bitmap) == 32 ? PixelFormat32bppARGB : PixelFormatDontCare;
    return S_OK;
}

HRESULT ImagingFactoryImage::LockBits(BitmapData &data)
{
    // A second lock fails until UnlockBits, since refilling the buffer could invalidate the scan0
    // already handed out.
    if (!m_bitmap || FreeImage().GetBPP(m_bitmap) != 32 || !m_locked.empty())
        return E_FAIL;
    const unsigned width = FreeImage().GetWidth(m_bitmap);
    const unsigned height = FreeImage().GetHeight(m_bitmap);
    m_locked.resize(std::size_t(width) * height * 4);
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(&m_locked[std::size_t(y) * width * 4], FreeImage().GetScanLine(m_bitmap, int(height - 1 - y)),
                    std::size_t(width) * 4);
    data.width = width;
    data.height = height;
    data.stride = std::int32_t(width * 4);
    data.pixelFormat = PixelFormat32bppARGB;
    data.scan0 = m_locked.data();
    return S_OK;
}

HRESULT ImagingFactoryImage::UnlockBits(const BitmapData &data)
{
    if (m_locked.empty() || data.scan0 != m_locked.data())
        return E_FAIL;
    // Emptying the buffer is also what lets the next LockBits succeed.
    m_locked.clear();
    m_locked.shrink_to_fit();
    return S_OK;
}

} // namespace platform::imaging
