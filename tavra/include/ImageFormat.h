#pragma once
// The system's image-type numbers and how they meet the image library. The
// library knows many more formats and numbers them its own way; the engine
// recognises only these, through an explicit map.
#include "platform/imaging/FreeImageLibrary.h"
#include "tavra/include/TavraExport.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavra {

enum class ImageFormat : int {
    BMP = 0,
    ICO = 1,
    JPEG = 2,
    PNG = 3,
    GIF = 4,
    // The engine's own compressed texture files ("QTC1", extension "qtc"); they
    // go straight to GL and have no decoder or encoder in the image library.
    CompressedTexture = 5,
};

TAVRA_API std::optional<ImageFormat> ImageFormatFromNumber(int number);

// FIF_UNKNOWN for the compressed texture format.
TAVRA_API FREE_IMAGE_FORMAT ToFreeImageFormat(ImageFormat format);
// Nothing for the library's formats that the system does not support.
TAVRA_API std::optional<ImageFormat> FromFreeImageFormat(FREE_IMAGE_FORMAT format);

// By the text from the last "." of an engine path on; nothing without a dot or
// when that extension names no supported format.
TAVRA_API std::optional<ImageFormat> ImageFormatFromFileName(std::u16string_view path);
// By content.
TAVRA_API std::optional<ImageFormat> ImageFormatFromMemory(const unsigned char *data, std::size_t size);
TAVRA_API std::optional<ImageFormat> ImageFormatFromFile(const std::string &hostPath);

// The width and height an encoded image declares, read from its header without
// decoding (or allocating) its pixels; for a GIF the larger of its screen and its
// first frame. False when the header cannot be read. The memory stream is left
// at its start.
TAVRA_API bool ReadDeclaredSize(FREE_IMAGE_FORMAT format, FIMEMORY *memory, int &width, int &height);
TAVRA_API bool ReadDeclaredSize(FREE_IMAGE_FORMAT format, const char *hostPath, int &width, int &height);

// Start and stop the image library, counted so that nested start-ups share one
// library. A start loads nothing: the library (some sixty libraries with what it
// pulls in) is loaded and set up at its first use by the engine, which routes its
// error messages to the engine's trace and registers the compressed texture format
// with it. The shell's start shows only pictures read without it (PNGs already of a
// texture's sides).
TAVRA_API bool InitializeImageLibrary();
TAVRA_API void DeinitializeImageLibrary();
TAVRA_API int ImageLibraryUsers();
// The library for the engine's calls: loaded, and set up while the engine is
// started, at the first call.
TAVRA_API const platform::imaging::FreeImageLibrary &ImageLibrary();

} // namespace tavra
