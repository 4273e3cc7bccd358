#include "tavra/include/ImageFormat.h"

#include "tavra/include/Debug.h"
#include "platform/text/Utf.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

namespace tavra {
namespace {

struct FormatEntry {
    ImageFormat format;
    FREE_IMAGE_FORMAT library;
};

constexpr FormatEntry kFormats[] = {
    {ImageFormat::BMP, FIF_BMP},
    {ImageFormat::ICO, FIF_ICO},
    {ImageFormat::JPEG, FIF_JPEG},
    {ImageFormat::PNG, FIF_PNG},
    {ImageFormat::GIF, FIF_GIF},
    {ImageFormat::CompressedTexture, FIF_UNKNOWN},
};

constexpr unsigned char kCompressedTextureMagic[4] = {'Q', 'T', 'C', '1'};

bool IsCompressedTextureExtension(std::u16string_view extension)
{
    if (extension.size() != 3)
        return false;
    const char16_t expected[] = u"qtc";
    for (std::size_t i = 0; i < 3; ++i) {
        char16_t unit = extension[i];
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit - u'A' + u'a');
        if (unit != expected[i])
            return false;
    }
    return true;
}

void TraceLibraryMessage(FREE_IMAGE_FORMAT format, const char *message)
{
    Debug::Trace("Image library (format %d): %s", int(format), message ? message : "");
}

std::mutex g_libraryMutex;
int g_libraryUsers = 0;

} // namespace

std::optional<ImageFormat> ImageFormatFromNumber(int number)
{
    for (const FormatEntry &entry : kFormats)
        if (int(entry.format) == number)
            return entry.format;
    return std::nullopt;
}

FREE_IMAGE_FORMAT ToFreeImageFormat(ImageFormat format)
{
    for (const FormatEntry &entry : kFormats)
        if (entry.format == format)
            return entry.library;
    return FIF_UNKNOWN;
}

std::optional<ImageFormat> FromFreeImageFormat(FREE_IMAGE_FORMAT format)
{
    if (format == FIF_UNKNOWN)
        return std::nullopt;
    for (const FormatEntry &entry : kFormats)
        if (entry.library == format)
            return entry.format;
    return std::nullopt;
}

std::optional<ImageFormat> ImageFormatFromFileName(std::u16string_view path)
{
    const std::size_t dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return std::nullopt;
    const std::u16string_view extension = path.substr(dot + 1);
    if (IsCompressedTextureExtension(extension))
        return ImageFormat::CompressedTexture;
    // The library matches its extension lists without case; it reads the part
    // after the last dot of what it is given.
    const std::string name = platform::text::ToUtf8(path.substr(dot));
    return FromFreeImageFormat(FreeImage_GetFIFFromFilename(name.c_str()));
}

std::optional<ImageFormat> ImageFormatFromMemory(const unsigned char *data, std::size_t size)
{
    if (!data || size == 0 || size > std::numeric_limits<DWORD>::max())
        return std::nullopt;
    if (size >= sizeof kCompressedTextureMagic &&
        std::memcmp(data, kCompressedTextureMagic, sizeof kCompressedTextureMagic) == 0)
        return ImageFormat::CompressedTexture;
    // The stream only reads the caller's bytes.
    FIMEMORY *memory = FreeImage_OpenMemory(const_cast<BYTE *>(data), DWORD(size));
    if (!memory)
        return std::nullopt;
    const FREE_IMAGE_FORMAT library = FreeImage_GetFileTypeFromMemory(memory, 0);
    FreeImage_CloseMemory(memory);
    return FromFreeImageFormat(library);
}

std::optional<ImageFormat> ImageFormatFromFile(const std::string &hostPath)
{
    std::FILE *file = std::fopen(hostPath.c_str(), "rb");
    if (!file)
        return std::nullopt;
    unsigned char head[sizeof kCompressedTextureMagic] = {};
    const std::size_t read = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (read == sizeof head && std::memcmp(head, kCompressedTextureMagic, sizeof head) == 0)
        return ImageFormat::CompressedTexture;
    return FromFreeImageFormat(FreeImage_GetFileType(hostPath.c_str(), 0));
}

bool InitializeImageLibrary()
{
    std::lock_guard lock(g_libraryMutex);
    if (g_libraryUsers++ == 0) {
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage(&TraceLibraryMessage);
    }
    return true;
}

void DeinitializeImageLibrary()
{
    std::lock_guard lock(g_libraryMutex);
    if (g_libraryUsers == 0)
        return;
    if (--g_libraryUsers == 0) {
        FreeImage_SetOutputMessage(nullptr);
        FreeImage_DeInitialise();
    }
}

int ImageLibraryUsers()
{
    std::lock_guard lock(g_libraryMutex);
    return g_libraryUsers;
}

} // namespace tavra
