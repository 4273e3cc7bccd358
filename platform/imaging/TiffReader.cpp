/*
 * Decodes the first picture of TIFF data held in memory through libtiff, whose functions are bound
 * at run time on the first call to Tiff(). A TiffFile opens the library's handle over a
 * TiffSource, and the callbacks move that source's cursor as the library reads and seeks. Both
 * entry points take the sides from the tags; Decode goes on to check the limits, renders into a
 * temporary raster and copies it to the target as BGRA.
 */
#include "platform/imaging/TiffReader.h"

#include "platform/library/SystemLibrary.h"

#include <cstring>
#include <new>
#include <vector>

#include <tiffio.h>

namespace platform::imaging {
namespace {

// One list drives both the members of Library and their binding, so a function added here gets its
// pointer type from tiffio.h and is looked up by the same name.
#define TRELIN_TIFF_FUNCTIONS(X) \
    X(TIFFClientOpenExt) \
    X(TIFFClose) \
    X(TIFFGetField) \
    X(TIFFOpenOptionsAlloc) \
    X(TIFFOpenOptionsFree) \
    X(TIFFOpenOptionsSetErrorHandlerExtR) \
    X(TIFFOpenOptionsSetMaxSingleMemAlloc) \
    X(TIFFOpenOptionsSetWarningHandlerExtR) \
    X(TIFFReadRGBAImageOriented)

struct Library {
#define TRELIN_TIFF_MEMBER(name) decltype(&::name) name;
    TRELIN_TIFF_FUNCTIONS(TRELIN_TIFF_MEMBER)
#undef TRELIN_TIFF_MEMBER
};

const Library &Tiff()
{
    // A function-local static is initialised once, even when several threads arrive together;
    // later calls reuse the bound pointers.
    static const Library library = [] {
        const library::SystemLibrary system("libtiff.so.6", "TIFF pictures");
        Library bound{};
#define TRELIN_TIFF_BIND(name) system.Bind(#name, bound.name);
        TRELIN_TIFF_FUNCTIONS(TRELIN_TIFF_BIND)
#undef TRELIN_TIFF_BIND
        return bound;
    }();
    return library;
}

// No single block the library allocates for one picture may be larger.
constexpr tmsize_t kMaxSingleAllocation = 256 << 20;

struct TiffSource {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at;
};

tmsize_t TiffRead(thandle_t handle, void *out, tmsize_t count)
{
    auto *source = static_cast<TiffSource *>(handle);
    if (count <= 0 || source->at >= source->size)
        return 0;
    // Near the end the read is cut short: with size 100 and at 90, a request for 16 bytes copies
    // 10 and returns 10.
    const std::size_t n = std::min(std::size_t(count), source->size - source->at);
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
    return tmsize_t(n);
}

tmsize_t TiffWrite(thandle_t, void *, tmsize_t) { return -1; }

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto *source = static_cast<TiffSource *>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = source->at;
    else if (whence == SEEK_END)
        base = source->size;
    // The offset is unsigned, so a negative one arrives as a huge number and is refused here,
    // which also keeps the sum below from overflowing. Positions past the end are clamped: seeking
    // to 500 in 100 bytes returns 100.
    if (offset > std::uint64_t(INT64_MAX) - base)
        return toff_t(-1);
    source->at = std::size_t(std::min<std::uint64_t>(base + offset, source->size));
    return source->at;
}

int TiffCloseNothing(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<TiffSource *>(handle)->size; }
// Returning 0 reports that no mapping is available, so the library reads through TiffRead instead.
int TiffNoMap(thandle_t, void **, toff_t *) { return 0; }
void TiffNoUnmap(thandle_t, void *, toff_t) {}
// The 1 tells libtiff the message was handled, so its global handler is not called as well.
int TiffQuiet(TIFF *, void *, const char *, const char *, va_list) { return 1; }

struct TiffFile {
    explicit TiffFile(TiffSource &source)
    {
        const Library &tiff = Tiff();
        options = tiff.TIFFOpenOptionsAlloc();
        if (!options)
            return;
        tiff.TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
        tiff.TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffQuiet, nullptr);
        tiff.TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffQuiet, nullptr);
        // The library keeps the address of source, which must therefore outlive this object; both
        // callers declare it first. A failed open leaves handle null.
        handle = tiff.TIFFClientOpenExt("picture", "rm", &source, &TiffRead, &TiffWrite, &TiffSeek, &TiffCloseNothing, &TiffSize, &TiffNoMap,
                                        &TiffNoUnmap, options);
    }
    ~TiffFile()
    {
        if (handle)
            Tiff().TIFFClose(handle);
        if (options)
            Tiff().TIFFOpenOptionsFree(options);
    }
    TIFFOpenOptions *options = nullptr;
    TIFF *handle = nullptr;
};

bool TiffSides(TIFF *handle, PictureHeader &header)
{
    // TIFFGetField takes variable arguments without type checks, so these must be exactly 32-bit
    // for the two tags.
    std::uint32_t width = 0, height = 0;
    if (!Tiff().TIFFGetField(handle, TIFFTAG_IMAGEWIDTH, &width) ||
        !Tiff().TIFFGetField(handle, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0)
        return false;
    header.format = PictureFormat::Tiff;
    header.width = width;
    header.height = height;
    return true;
}

} // namespace

DecodeStatus TiffReader::Header(const std::uint8_t *data, std::size_t size, PictureHeader &header)
{
    TiffSource source{data, size, 0};
    TiffFile file(source);
    return file.handle && TiffSides(file.handle, header) ? DecodeStatus::Ok : DecodeStatus::Damaged;
}

DecodeStatus TiffReader::Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                                PixelTarget &target, PictureHeader &header)
{
    TiffSource source{data, size, 0};
    TiffFile file(source);
    if (!file.handle || !TiffSides(file.handle, header))
        return DecodeStatus::Damaged;
    if (!WithinLimits(header.width, header.height, limits))
        return DecodeStatus::TooLarge;
    // The library renders into one block of 32-bit pixels, red in the low byte.
    std::vector<std::uint32_t> raster;
    try {
        raster.resize(std::size_t(header.width) * header.height);
    } catch (const std::bad_alloc &) {
        return DecodeStatus::NoMemory;
    }
    // The top-left orientation puts the picture's first row first in the raster, so row y needs no
    // flipping below. The final 0 asks the library not to stop at the first read error.
    if (!Tiff().TIFFReadRGBAImageOriented(file.handle, header.width, header.height, raster.data(),
                                          ORIENTATION_TOPLEFT, 0))
        return DecodeStatus::Damaged;
    if (!target.Allocate(header.width, header.height))
        return DecodeStatus::NoMemory;
    for (std::uint32_t y = 0; y < header.height; ++y) {
        const std::uint32_t *in = raster.data() + std::size_t(y) * header.width;
        std::uint8_t *out = target.Row(y);
        for (std::uint32_t x = 0; x < header.width; ++x, out += 4) {
            // A raster pixel of 0xFF102030 holds red 0x30, green 0x20 and blue 0x10, and is
            // written as the bytes 10 20 30 FF.
            out[0] = std::uint8_t(TIFFGetB(in[x]));
            out[1] = std::uint8_t(TIFFGetG(in[x]));
            out[2] = std::uint8_t(TIFFGetR(in[x]));
            out[3] = std::uint8_t(TIFFGetA(in[x]));
        }
    }
    return DecodeStatus::Ok;
}

} // namespace platform::imaging
