/*
 * Translates between the engine's image formats and the library's, recognises a format by name or
 * by leading bytes, and reads a picture's declared size without decoding its pixels. The file also
 * governs the image library's lifetime: users are counted by InitializeImageLibrary and
 * DeinitializeImageLibrary, and the library itself starts on the first ImageLibrary call made
 * while there is a user. Code here reaches the library through ImageLibrary, apart from the start
 * and stop steps themselves.
 */
#include "tavra/include/ImageFormat.h"

#include "tavra/include/CompressedTexture.h"
#include "tavra/include/Debug.h"
#include "platform/fs/HostFile.h"
#include "platform/imaging/FreeImageLibrary.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/text/Utf.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>

namespace tavra {

namespace {

struct FormatEntry {
    ImageFormat format;
    FREE_IMAGE_FORMAT library;
};

// One table is searched in both directions, so a format missing here is unknown to every
// conversion. The compressed texture row has no library format, which is why FromFreeImageFormat
// must refuse FIF_UNKNOWN before searching.
constexpr FormatEntry kFormats[] = {
    {ImageFormat::BMP, FIF_BMP},
    {ImageFormat::ICO, FIF_ICO},
    {ImageFormat::JPEG, FIF_JPEG},
    {ImageFormat::PNG, FIF_PNG},
    {ImageFormat::GIF, FIF_GIF},
    {ImageFormat::CompressedTexture, FIF_UNKNOWN},
};

constexpr unsigned char kCompressedTextureMagic[4] = {'Q', 'T', 'C', '1'};
// A picture file whose size is asked is read whole only below this.
constexpr std::size_t kMaxDeclaringFileBytes = 80u << 20;

// Folds only ASCII capitals, so "QTC" and "qtc" both match whatever the locale.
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

// Called by the library itself; a null message becomes an empty string because %s must not be
// given null.
void TraceLibraryMessage(FREE_IMAGE_FORMAT format, const char *message)
{
    Debug::Trace("Image library (format %d): %s", int(format), message ? message : "");
}

// Reads n bytes at an offset; false when they are not all there.
using ReadAt = std::function<bool(long offset, unsigned char *out, std::size_t n)>;

// Low byte first: 0x40 then 0x01 gives 0x140, or 320.
unsigned Le16(const unsigned char *p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

// The reader keeps only the pointer, so the bytes must outlive it.
ReadAt InMemory(const unsigned char *bytes, std::size_t size)
{
    return [bytes, size](long offset, unsigned char *out, std::size_t n) {
        // The offset is checked before the subtraction, which therefore cannot wrap. With 10
        // bytes, reading 4 at offset 8 fails because only 2 remain.
        if (offset < 0 || std::size_t(offset) > size || n > size - std::size_t(offset))
            return false;
        std::memcpy(out, bytes + offset, n);
        return true;
    };
}

// The library has no header-only reading for GIF: its screen, then the blocks
// up to the first frame's descriptor.
bool GifDeclaredSize(const ReadAt &read, int &width, int &height)
{
    // Six bytes of signature and version, then the seven-byte screen descriptor: width at 6,
    // height at 8, flags at 10.
    unsigned char header[13];
    if (!read(0, header, sizeof header) || std::memcmp(header, "GIF", 3) != 0)
        return false;
    width = int(Le16(header + 6));
    height = int(Le16(header + 8));
    long at = sizeof header;
    // The top flag bit announces a global colour table, and the low three bits n give 2^(n+1)
    // entries of three bytes. For n = 7 that is 3 << 8, or 768 bytes to skip.
    if (header[10] & 0x80)
        at += 3L << ((header[10] & 7) + 1);
    // Running out of bytes is no failure here: the screen size already read is the answer.
    for (unsigned char introducer = 0; read(at, &introducer, 1);) {
        // An image descriptor holds left, top, width and height, two bytes each. A frame may
        // exceed the screen, so the larger value wins: a screen 100 wide with a frame 120 wide
        // reports 120. Only the first frame is looked at.
        if (introducer == 0x2C) {
            unsigned char descriptor[8];
            if (read(at + 1, descriptor, sizeof descriptor)) {
                width = std::max(width, int(Le16(descriptor + 4)));
                height = std::max(height, int(Le16(descriptor + 6)));
            }
            return true;
        }
        if (introducer != 0x21)
            return true;
        // An extension: its label, then data blocks up to an empty one.
        at += 2;
        // Each step passes the length byte and its data, so a block of 4 moves on by 5. The loop
        // stops on the empty block, and the line after it steps over that one.
        for (unsigned char length = 0; read(at, &length, 1) && length != 0;)
            at += 1 + long(length);
        at += 1;
    }
    return true;
}

// An icon's size, from the platform's reading of its directory: the first image
// must lie wholly inside the bytes there are.
bool IconDeclaredSize(const unsigned char *bytes, std::size_t size, int &width, int &height)
{
    platform::imaging::PictureHeader header;
    if (platform::imaging::PictureDecoder::ReadHeader(bytes, size, header) != platform::imaging::DecodeStatus::Ok ||
        header.format != platform::imaging::PictureFormat::Ico)
        return false;
    width = int(header.width);
    height = int(header.height);
    return true;
}

// Takes ownership of the header bitmap and unloads it. Null, from a failed load, leaves the sizes
// untouched.
bool HeaderDeclaredSize(FIBITMAP *header, int &width, int &height)
{
    if (!header)
        return false;
    width = int(ImageLibrary().GetWidth(header));
    height = int(ImageLibrary().GetHeight(header));
    ImageLibrary().Unload(header);
    return true;
}

// Guards the user count and the starting and stopping of the library. The started flag is atomic
// as well, so that ImageLibrary can test it without the lock.
std::mutex g_libraryMutex;
int g_libraryUsers = 0;
// Whether the library was started for the current users.
std::atomic<bool> g_libraryStarted{false};

} // namespace

// Checks the number against the table instead of casting it, so an unlisted value never becomes an
// enum value.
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
    // Without this test the search would match the compressed texture row.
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
    return FromFreeImageFormat(ImageLibrary().GetFIFFromFilename(name.c_str()));
}

std::optional<ImageFormat> ImageFormatFromMemory(const unsigned char *data, std::size_t size)
{
    if (!data || size == 0 || size > std::numeric_limits<DWORD>::max())
        return std::nullopt;
    // The engine's own magic is compared before the library is asked; data shorter than four bytes
    // skips the comparison.
    if (size >= sizeof kCompressedTextureMagic &&
        std::memcmp(data, kCompressedTextureMagic, sizeof kCompressedTextureMagic) == 0)
        return ImageFormat::CompressedTexture;
    // The stream only reads the caller's bytes.
    FIMEMORY *memory = ImageLibrary().OpenMemory(const_cast<BYTE *>(data), DWORD(size));
    if (!memory)
        return std::nullopt;
    const FREE_IMAGE_FORMAT library = ImageLibrary().GetFileTypeFromMemory(memory, 0);
    ImageLibrary().CloseMemory(memory);
    return FromFreeImageFormat(library);
}

std::optional<ImageFormat> ImageFormatFromFile(const std::string &hostPath)
{
    // The leading bytes tell every supported format; a FIFO or a device is refused
    // without waiting on it.
    std::string head;
    if (platform::fs::ReadFileStart(hostPath, 64, head) != platform::fs::FileRefusal::None || head.empty())
        return std::nullopt;
    return ImageFormatFromMemory(reinterpret_cast<const unsigned char *>(head.data()), head.size());
}

// GIF and icon sizes are parsed from the stream's bytes, and other formats use the library's
// header-only load where it has one. A format without one reports false.
bool ReadDeclaredSize(FREE_IMAGE_FORMAT format, FIMEMORY *memory, int &width, int &height)
{
    if (!memory)
        return false;
    bool read = false;
    if (format == FIF_GIF) {
        BYTE *bytes = nullptr;
        DWORD size = 0;
        if (!ImageLibrary().AcquireMemory(memory, &bytes, &size))
            return false;
        read = GifDeclaredSize(InMemory(bytes, size), width, height);
    } else if (format == FIF_ICO) {
        BYTE *bytes = nullptr;
        DWORD size = 0;
        if (!ImageLibrary().AcquireMemory(memory, &bytes, &size))
            return false;
        read = IconDeclaredSize(bytes, size, width, height);
    } else if (ImageLibrary().FIFSupportsNoPixels(format)) {
        read = HeaderDeclaredSize(ImageLibrary().LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS), width, height);
    }
    // The header load moves the stream's position; rewinding lets the caller decode from the same
    // stream afterwards.
    ImageLibrary().SeekMemory(memory, 0, SEEK_SET);
    return read;
}

bool ReadDeclaredSize(FREE_IMAGE_FORMAT format, const char *hostPath, int &width, int &height)
{
    if (!hostPath)
        return false;
    // Other formats are opened by the library itself, so the whole-file read below serves only GIF
    // and icons.
    if (format != FIF_GIF && format != FIF_ICO)
        return ImageLibrary().FIFSupportsNoPixels(format) &&
               HeaderDeclaredSize(ImageLibrary().Load(format, hostPath, FIF_LOAD_NOPIXELS), width, height);
    // Read whole, within a bound: a FIFO or a device is refused without waiting on it.
    std::string bytes;
    if (platform::fs::ReadWholeFile(hostPath, kMaxDeclaringFileBytes, bytes) != platform::fs::FileRefusal::None)
        return false;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    return format == FIF_GIF ? GifDeclaredSize(InMemory(data, bytes.size()), width, height)
                             : IconDeclaredSize(data, bytes.size(), width, height);
}

// Only counts the user; starting waits for the first ImageLibrary call. Each call needs one
// matching DeinitializeImageLibrary.
bool InitializeImageLibrary()
{
    std::lock_guard lock(g_libraryMutex);
    ++g_libraryUsers;
    return true;
}

void DeinitializeImageLibrary()
{
    std::lock_guard lock(g_libraryMutex);
    // A surplus call is ignored, so the count cannot drop below zero and upset later users.
    if (g_libraryUsers == 0)
        return;
    // The last user stops the library only if something started it. Clearing the flag lets a later
    // user start it again.
    if (--g_libraryUsers == 0 && g_libraryStarted.load(std::memory_order_relaxed)) {
        const platform::imaging::FreeImageLibrary &library = platform::imaging::FreeImage();
        library.SetOutputMessage(nullptr);
        library.DeInitialise();
        g_libraryStarted.store(false, std::memory_order_release);
    }
}

// Once started, callers pass with one atomic load and no lock. With no users the library is
// returned without being started, so callers need to be counted first.
const platform::imaging::FreeImageLibrary &ImageLibrary()
{
    if (!g_libraryStarted.load(std::memory_order_acquire)) {
        std::lock_guard lock(g_libraryMutex);
        // Tested again under the lock, since another thread may have started the library while
        // this one waited.
        if (g_libraryUsers > 0 && !g_libraryStarted.load(std::memory_order_relaxed)) {
            const platform::imaging::FreeImageLibrary &library = platform::imaging::FreeImage();
            library.Initialise(FALSE);
            library.SetOutputMessage(&TraceLibraryMessage);
            // Runs with the mutex held and the flag still false, so nothing called from here may
            // go through ImageLibrary, which would lock the same mutex again.
            CompressedTexture::RegisterImagePlugin();
            // Set last, so a thread that sees true also sees the finished set-up.
            g_libraryStarted.store(true, std::memory_order_release);
        }
    }
    return platform::imaging::FreeImage();
}

int ImageLibraryUsers()
{
    std::lock_guard lock(g_libraryMutex);
    return g_libraryUsers;
}

} // namespace tavra
