#include "platform/today/ImageFile.h"

#include "platform/fs/CePath.h"
#include "platform/imaging/FreeImageLibrary.h"
#include "platform/text/Utf.h"

#include <fstream>
#include <mutex>
#include <vector>

namespace platform::today {
namespace {

void Initialise()
{
    static std::once_flag once;
    // Left initialised for the process's life: the engine shares the library.
    std::call_once(once, [] { imaging::FreeImage().Initialise(FALSE); });
}

std::unique_ptr<platform::gdi::Dib> Fail(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
    return nullptr;
}

struct Memory {
    explicit Memory(const void *data, size_t size)
        : handle(imaging::FreeImage().OpenMemory(static_cast<BYTE *>(const_cast<void *>(data)), DWORD(size)))
    {
    }
    ~Memory()
    {
        if (handle)
            imaging::FreeImage().CloseMemory(handle);
    }
    FIMEMORY *handle;
};

struct Bitmap {
    explicit Bitmap(FIBITMAP *bitmap) : handle(bitmap) {}
    ~Bitmap()
    {
        if (handle)
            imaging::FreeImage().Unload(handle);
    }
    FIBITMAP *handle;
};

} // namespace

std::unique_ptr<platform::gdi::Dib> ImageFile::Decode(const void *data, size_t size, std::string *error)
{
    if (!data || size == 0)
        return Fail(error, "empty image");
    if (size > kMaxFileBytes)
        return Fail(error, "image larger than " + std::to_string(kMaxFileBytes) + " bytes");
    Initialise();
    Memory memory(data, size);
    if (!memory.handle)
        return Fail(error, "image cannot be read");
    const FREE_IMAGE_FORMAT format = imaging::FreeImage().GetFileTypeFromMemory(memory.handle, 0);
    if (format != FIF_PNG && format != FIF_JPEG && format != FIF_BMP)
        return Fail(error, "not a PNG, JPEG or BMP image");
    // The size the header declares decides before any pixel is decoded.
    {
        Bitmap header(imaging::FreeImage().LoadFromMemory(format, memory.handle, FIF_LOAD_NOPIXELS));
        if (!header.handle)
            return Fail(error, "image header cannot be read");
        const unsigned width = imaging::FreeImage().GetWidth(header.handle);
        const unsigned height = imaging::FreeImage().GetHeight(header.handle);
        if (width == 0 || height == 0 || width > unsigned(kMaxSide) || height > unsigned(kMaxSide))
            return Fail(error, "image of " + std::to_string(width) + " x " + std::to_string(height) +
                                   " pixels (at most " + std::to_string(kMaxSide) + " a side)");
        imaging::FreeImage().SeekMemory(memory.handle, 0, SEEK_SET);
    }
    Bitmap decoded(imaging::FreeImage().LoadFromMemory(format, memory.handle, 0));
    if (!decoded.handle || !imaging::FreeImage().HasPixels(decoded.handle))
        return Fail(error, "image cannot be decoded");
    Bitmap rgba(imaging::FreeImage().ConvertTo32Bits(decoded.handle));
    if (!rgba.handle)
        return Fail(error, "image cannot be converted");
    const int width = int(imaging::FreeImage().GetWidth(rgba.handle));
    const int height = int(imaging::FreeImage().GetHeight(rgba.handle));
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return Fail(error, "image of an unexpected size");
    std::unique_ptr<platform::gdi::Dib> dib = platform::gdi::Dib::Create(width, height);
    if (!dib)
        return Fail(error, "out of memory for the image");
    for (int y = 0; y < height; ++y) {
        // FreeImage keeps the bottom row first.
        const BYTE *row = imaging::FreeImage().GetScanLine(rgba.handle, height - 1 - y);
        uint16_t *out = dib->Pixels() + size_t(y) * size_t(dib->Stride());
        for (int x = 0; x < width; ++x) {
            const BYTE *pixel = row + x * 4;
            const unsigned alpha = pixel[FI_RGBA_ALPHA];
            auto over = [alpha](unsigned value) { return uint8_t(value * alpha / 255); };
            out[x] = platform::gdi::Dib::To565(platform::gdi::RGB(over(pixel[FI_RGBA_RED]), over(pixel[FI_RGBA_GREEN]),
                                                                  over(pixel[FI_RGBA_BLUE])));
        }
    }
    return dib;
}

std::unique_ptr<platform::gdi::Dib> ImageFile::Load(std::u16string_view cePath, std::string *error)
{
    std::u16string path(cePath);
    if (path.find_first_of(u"\\/") == std::u16string::npos)
        path = u"\\Windows\\" + path;
    const std::string host = platform::fs::HostPath(path);
    std::ifstream file(host, std::ios::binary | std::ios::ate);
    if (!file)
        return Fail(error, "cannot open " + platform::text::ToUtf8(path));
    const std::streamoff size = file.tellg();
    if (size <= 0)
        return Fail(error, "empty image");
    if (size_t(size) > kMaxFileBytes)
        return Fail(error, "image larger than " + std::to_string(kMaxFileBytes) + " bytes");
    std::vector<char> bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(bytes.data(), size))
        return Fail(error, "cannot read " + platform::text::ToUtf8(path));
    return Decode(bytes.data(), bytes.size(), error);
}

} // namespace platform::today
