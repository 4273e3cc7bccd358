#pragma once
// Numbers of the platform imaging factory: result codes, pixel formats, the
// interpolation hints and the image types it recognises.
#include <cstdint>

namespace platform::imaging {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = std::int32_t(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = std::int32_t(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = std::int32_t(0x8007000Eu);
inline constexpr HRESULT E_NOTFOUND = std::int32_t(0x80070002u);
inline constexpr HRESULT E_ACCESSDENIED = std::int32_t(0x80070005u);
inline constexpr HRESULT E_UNSUPPORTED = std::int32_t(0x80004001u);
inline constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
inline constexpr bool Failed(HRESULT hr) { return hr < 0; }

using PixelFormat = std::uint32_t;
inline constexpr PixelFormat PixelFormatDontCare = 0;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;

enum class InterpolationHint : int { Default = 0, NearestNeighbor = 1, Bilinear = 2, Averaging = 3, Bicubic = 4 };

// The picture formats the factory decodes and encodes.
enum class ImageType : int { Undefined = 0, Bmp = 1, Jpeg = 2, Gif = 3, Tiff = 4, Png = 5 };

struct ImageInfo {
    ImageType rawDataFormat = ImageType::Undefined;
    PixelFormat pixelFormat = PixelFormatDontCare;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Pixels locked out of a 32-bit bitmap, top row first.
struct BitmapData {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t stride = 0;
    PixelFormat pixelFormat = PixelFormatDontCare;
    const std::uint8_t *scan0 = nullptr;
};

} // namespace platform::imaging
