/*
 * Decodes PNG data held in memory through libpng, either the header alone or the whole picture as
 * 8-bit BGRA rows. Both entry points hold the library's objects in a PngFile and feed it from a
 * PngSource cursor; Decode then checks the limits, sets the conversions, allocates the target and
 * reads the rows, in that order. Errors leave libpng by a long jump, so ReadInfo, Transform and
 * ReadRows each set their own landing point and turn the jump into false.
 */
#include "platform/imaging/PngReader.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace platform::imaging {
namespace {

struct PngSource {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at;
};

void ReadSource(png_structp png, png_bytep out, png_size_t count)
{
    auto *source = static_cast<PngSource *>(png_get_io_ptr(png));
    // The cursor never passes size, so the subtraction cannot wrap: with size 100 and at 96, a
    // request for 8 bytes exceeds the 4 left and ends in png_error, which does not return.
    if (count > source->size - source->at)
        png_error(png, "the data ends early");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

// libpng requires that its error handler does not return. The jump goes to the setjmp set last on
// this png, which must belong to a function still running.
void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Warn(png_structp, png_const_charp) {}

// The largest chunk the library keeps in memory (text, ICC profiles): far above
// what a real picture has, far below what a hostile one may claim.
constexpr png_alloc_size_t kMaxChunkBytes = 4u << 20;

// The header only. Keeps no object with a destructor: libpng jumps out on an error.
bool ReadInfo(png_structp png, png_infop info, PngSource &source, std::uint32_t maxSide)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &source, &ReadSource);
    // The limits must be set before png_read_info, which applies them while it parses the chunks.
    png_set_user_limits(png, maxSide, maxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, 1000);
    png_read_info(png, info);
    return true;
}

// Every kind of PNG to 8-bit BGRA.
bool Transform(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // A row of 100 pixels must now take 400 bytes; any other layout fails here, before rows are
    // written into a four-byte-per-pixel target.
    return png_get_rowbytes(png, info) == std::size_t(png_get_image_width(png, info)) * 4;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

struct PngFile {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &Fail, &Warn);
    // Stays null when png could not be created, so callers need to test info alone.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ~PngFile() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

} // namespace

DecodeStatus PngReader::Header(const std::uint8_t *data, std::size_t size, PictureHeader &header)
{
    PngFile reader;
    if (!reader.info)
        return DecodeStatus::NoMemory;
    PngSource source{data, size, 0};
    // The format's own bound on a side, so the header alone is read here.
    if (!ReadInfo(reader.png, reader.info, source, 0x7FFFFFFF))
        return DecodeStatus::Damaged;
    header.format = PictureFormat::Png;
    header.width = png_get_image_width(reader.png, reader.info);
    header.height = png_get_image_height(reader.png, reader.info);
    header.paletted = png_get_color_type(reader.png, reader.info) == PNG_COLOR_TYPE_PALETTE;
    return DecodeStatus::Ok;
}

DecodeStatus PngReader::Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                               PixelTarget &target, PictureHeader &header)
{
    PngFile reader;
    if (!reader.info)
        return DecodeStatus::NoMemory;
    PngSource source{data, size, 0};
    if (!ReadInfo(reader.png, reader.info, source, 0x7FFFFFFF))
        return DecodeStatus::Damaged;
    header.format = PictureFormat::Png;
    header.width = png_get_image_width(reader.png, reader.info);
    header.height = png_get_image_height(reader.png, reader.info);
    // Taken before Transform, because png_read_update_info changes the colour type to that of the
    // output.
    header.paletted = png_get_color_type(reader.png, reader.info) == PNG_COLOR_TYPE_PALETTE;
    if (!WithinLimits(header.width, header.height, limits))
        return DecodeStatus::TooLarge;
    if (!Transform(reader.png, reader.info))
        return DecodeStatus::Damaged;
    if (!target.Allocate(header.width, header.height))
        return DecodeStatus::NoMemory;
    // Kept in this frame, not in ReadRows: the jump lands there, so this vector's destructor still
    // runs.
    std::vector<png_bytep> rows(header.height);
    for (std::uint32_t y = 0; y < header.height; ++y)
        rows[y] = target.Row(y);
    if (!ReadRows(reader.png, rows.data()))
        return DecodeStatus::Damaged;
    return DecodeStatus::Ok;
}

} // namespace platform::imaging
