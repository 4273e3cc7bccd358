/*
 * Encodes a picture in one fixed format and delivers the bytes to a stream or a file. Each push
 * converts the picture to a depth the format can hold, saves that copy to a FreeImage memory
 * stream, then appends the bytes to the vector or writes them to the path. SetQuality affects only
 * later pushes, so it has to come first.
 */
#include "platform/imaging/ImagingFactoryEncoder.h"

#include "platform/fs/HostFile.h"
#include "platform/imaging/FreeImageLibrary.h"
#include "platform/io/UniqueFd.h"

namespace platform::imaging {
namespace {

FREE_IMAGE_FORMAT FormatOf(ImageType type)
{
    switch (type) {
    case ImageType::Bmp: return FIF_BMP;
    case ImageType::Jpeg: return FIF_JPEG;
    case ImageType::Gif: return FIF_GIF;
    case ImageType::Tiff: return FIF_TIFF;
    case ImageType::Png: return FIF_PNG;
    default: return FIF_UNKNOWN;
    }
}

// What the format can store: JPEG takes 24 bits, GIF a palette.
FIBITMAP *Storable(FIBITMAP *bitmap, ImageType type)
{
    switch (type) {
    case ImageType::Jpeg: return FreeImage().ConvertTo24Bits(bitmap);
    case ImageType::Gif: {
        FIBITMAP *rgb = FreeImage().ConvertTo24Bits(bitmap);
        if (!rgb)
            return nullptr;
        FIBITMAP *palette = FreeImage().ColorQuantize(rgb, FIQ_WUQUANT);
        FreeImage().Unload(rgb);
        return palette;
    }
    // Even without a conversion a copy is returned, so the caller can unload the result in every
    // case and leave the image's own bitmap alone.
    default: return FreeImage().Clone(bitmap);
    }
}

} // namespace

ImagingFactoryEncoder::ImagingFactoryEncoder(ImageType type, std::string hostPath, std::vector<std::uint8_t> *stream)
    : m_type(type), m_hostPath(std::move(hostPath)), m_stream(stream)
{
}

HRESULT ImagingFactoryEncoder::SetQuality(long quality)
{
    // 0 is accepted too; PushImage then passes no quality flag and the library uses its default.
    if (m_type != ImageType::Jpeg || quality < 0 || quality > 100)
        return E_INVALIDARG;
    m_quality = quality;
    return S_OK;
}

HRESULT ImagingFactoryEncoder::PushImage(const ImagingFactoryImage &image)
{
    const FREE_IMAGE_FORMAT format = FormatOf(m_type);
    if (format == FIF_UNKNOWN || !image.Bitmap())
        return E_FAIL;
    FIBITMAP *storable = Storable(image.Bitmap(), m_type);
    if (!storable)
        return E_OUTOFMEMORY;
    const int flags = m_type == ImageType::Jpeg && m_quality > 0 ? int(m_quality) : 0;
    HRESULT result = E_FAIL;
    // Encoding goes to memory first, so a picture that cannot be encoded leaves an existing file
    // untouched.
    if (FIMEMORY *memory = FreeImage().OpenMemory(nullptr, 0)) {
        if (FreeImage().SaveToMemory(format, storable, memory, flags)) {
            BYTE *bytes = nullptr;
            DWORD size = 0;
            // The bytes still belong to the memory stream and are valid only until CloseMemory, so
            // they are copied or written before it.
            FreeImage().AcquireMemory(memory, &bytes, &size);
            if (m_stream) {
                // Appending means that two pushes leave two encoded pictures one after the other.
                m_stream->insert(m_stream->end(), bytes, bytes + size);
                result = S_OK;
            } else {
                fs::OpenOptions options;
                options.access = fs::OpenAccess::Write;
                options.create = true;
                options.empty = true;
                const io::UniqueFd file(fs::OpenFile(m_hostPath, options));
                if (file)
                    result = file.WriteAll(bytes, size) ? S_OK : E_FAIL;
                else
                    result = E_ACCESSDENIED;
            }
        }
        FreeImage().CloseMemory(memory);
    }
    FreeImage().Unload(storable);
    return result;
}

} // namespace platform::imaging
