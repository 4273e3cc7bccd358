#include "tavra/src/PngTexture.h"

#include "tavra/include/Image.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace tavra {

namespace {

// Where the PNG library reads from: a memory block or an open file.
struct Source {
    const std::uint8_t *data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    std::FILE *file = nullptr;
};

void ReadSource(png_structp png, png_bytep out, png_size_t count)
{
    auto *source = static_cast<Source *>(png_get_io_ptr(png));
    if (source->file) {
        if (std::fread(out, 1, count, source->file) != count)
            png_error(png, "the file ends early");
        return;
    }
    if (count > source->size - source->at)
        png_error(png, "the data ends early");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

// Errors end the read (back at its setjmp); warnings change nothing.
void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Warn(png_structp, png_const_charp) {}

// Whether the image library would read the picture to exactly these pixels and
// the texture would take them as they are.
bool Taken(png_structp png, png_infop info)
{
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    if (!png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr))
        return false;
    if (bitDepth != 8 || (colourType != PNG_COLOR_TYPE_RGB && colourType != PNG_COLOR_TYPE_RGB_ALPHA))
        return false;
    // The image library adds an alpha channel for a transparent colour, and corrects
    // gamma wherever the file states one (a colour space states one too).
    if (png_get_valid(png, info, PNG_INFO_tRNS | PNG_INFO_gAMA | PNG_INFO_sRGB | PNG_INFO_iCCP | PNG_INFO_cHRM))
        return false;
    const auto textureSide = [](png_uint_32 side) {
        return side >= 1 && side <= png_uint_32(Image::kMaxTextureSide) &&
               png_uint_32(Image::TextureSide(int(side))) == side;
    };
    return textureSide(width) && textureSide(height);
}

// Kept free of objects with destructors: a read error comes back to the setjmp.
bool ReadPicture(png_structp png, png_infop info, Source &source, PngTexture::Pixels &out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &source, &ReadSource);
    // Nothing larger is taken; the library refuses a larger header before it
    // allocates anything for it.
    png_set_user_limits(png, png_uint_32(Image::kMaxTextureSide), png_uint_32(Image::kMaxTextureSide));
    png_read_info(png, info);
    if (!Taken(png, info))
        return false;
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out.width = int(png_get_image_width(png, info));
    out.height = int(png_get_image_height(png, info));
    out.depth = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB_ALPHA ? 32 : 24;
    out.pitch = png_get_rowbytes(png, info);
    if (out.pitch != std::size_t(out.width) * std::size_t(out.depth / 8))
        return false;
    out.rows.resize(out.pitch * std::size_t(out.height));
    for (int pass = 0; pass < passes; ++pass)
        for (int row = 0; row < out.height; ++row)
            png_read_row(png, &out.rows[std::size_t(row) * out.pitch], nullptr);
    // The image library reads to the end too: a picture cut short is not read.
    png_read_end(png, nullptr);
    return true;
}

// A read that succeeds sets every part of `out` (its rows keep their capacity); one
// that fails empties it.
bool DecodeSource(Source &source, PngTexture::Pixels &out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &Fail, &Warn);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    bool read = false;
    if (info) {
        try {
            read = ReadPicture(png, info, source, out);
        } catch (const std::bad_alloc &) {
            read = false;
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!read)
        out = PngTexture::Pixels();
    return read;
}

} // namespace

bool PngTexture::IsPngName(std::u16string_view path)
{
    constexpr std::u16string_view kExtension = u".png";
    if (path.size() < kExtension.size())
        return false;
    const std::u16string_view tail = path.substr(path.size() - kExtension.size());
    for (std::size_t i = 0; i < kExtension.size(); ++i) {
        char16_t unit = tail[i];
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit - u'A' + u'a');
        if (unit != kExtension[i])
            return false;
    }
    return true;
}

bool PngTexture::Decode(const std::uint8_t *data, std::size_t size, Pixels &out)
{
    Source source;
    source.data = data;
    source.size = data ? size : 0;
    return DecodeSource(source, out);
}

bool PngTexture::DecodeFile(const std::string &hostPath, Pixels &out)
{
    Source source;
    source.file = std::fopen(hostPath.c_str(), "rb");
    if (!source.file) {
        out = Pixels();
        return false;
    }
    const bool read = DecodeSource(source, out);
    std::fclose(source.file);
    return read;
}

bool PngTexture::Load(const std::string &hostPath, SPTextureResource &out)
{
    Pixels pixels;
    if (!DecodeFile(hostPath, pixels))
        return false;
    return Image::CreateDitheredTexture(pixels.rows.data(), std::ptrdiff_t(pixels.pitch), pixels.width, pixels.height,
                                        pixels.depth, out);
}

} // namespace tavra
