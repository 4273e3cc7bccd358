/*
 * Lets giflib pull its bytes from memory through ReadSource and draws the first frame as blue,
 * green, red, alpha. Header opens the data just for the screen size. Decode runs Header, checks
 * the limits, opens the data again from the start, moves to the first frame's descriptor and
 * copies its rows to where they fall on the screen.
 */
#include "platform/imaging/GifReader.h"

#include <cstring>
#include <new>
#include <vector>

#include <gif_lib.h>

namespace platform::imaging {
namespace {

// The position never passes size, so size - at cannot wrap. giflib keeps a pointer to this struct,
// so it has to outlive the GifFile that reads from it.
struct GifSource {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at;
};

// Near the end of the data it returns fewer bytes than were asked for, which giflib treats as a
// failed read.
int ReadSource(GifFileType *gif, GifByteType *out, int count)
{
    auto *source = static_cast<GifSource *>(gif->UserData);
    const std::size_t n = count <= 0 ? 0 : std::min(std::size_t(count), source->size - source->at);
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
    return int(n);
}

struct GifFile {
    explicit GifFile(GifSource &source) : gif(DGifOpen(&source, &ReadSource, &error)) {}
    ~GifFile()
    {
        if (gif)
            DGifCloseFile(gif, &error);
    }
    // Must stay declared before gif: members are initialised in this order, and DGifOpen writes to
    // error while gif is being initialised.
    int error = 0;
    GifFileType *gif;
};

// Up to the first frame's descriptor, past the extensions before it; the
// transparent colour of its graphic control block, -1 for none.
bool FindFirstFrame(GifFileType *gif, int &transparent)
{
    transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK)
            return false;
        if (type == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_OK;
        if (type != EXTENSION_RECORD_TYPE)
            return false; // the trailer, or nothing known, before any frame
        int code = 0;
        GifByteType *block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK)
            return false;
        // block[0] is the block's length, so at least 4 means block[4] is there. For the bytes 04
        // 01 0A 00 07 the flag's low bit is set and colour 7 is transparent. A later control block
        // before the frame replaces an earlier one.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
            transparent = (block[1] & 1) ? block[4] : -1;
        // The remaining sub-blocks must be read to the end, or the next record type would be taken
        // from the middle of the extension.
        while (block) {
            if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                return false;
        }
    }
}

} // namespace

DecodeStatus GifReader::Header(const std::uint8_t *data, std::size_t size, PictureHeader &header)
{
    GifSource source{data, size, 0};
    GifFile file(source);
    if (!file.gif)
        return DecodeStatus::Damaged;
    header.format = PictureFormat::Gif;
    header.width = std::uint32_t(file.gif->SWidth);
    header.height = std::uint32_t(file.gif->SHeight);
    header.paletted = true;
    return header.width && header.height ? DecodeStatus::Ok : DecodeStatus::Damaged;
}

DecodeStatus GifReader::Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                               PixelTarget &target, PictureHeader &header)
{
    const DecodeStatus read = Header(data, size, header);
    if (read != DecodeStatus::Ok)
        return read;
    if (!WithinLimits(header.width, header.height, limits))
        return DecodeStatus::TooLarge;
    // A new source at position 0 is needed, as Header used up its own.
    GifSource source{data, size, 0};
    GifFile file(source);
    int transparent = -1;
    if (!file.gif || !FindFirstFrame(file.gif, transparent))
        return DecodeStatus::Damaged;
    const GifImageDesc &frame = file.gif->Image;
    // A frame's own colour table takes precedence over the screen's.
    const ColorMapObject *colours = frame.ColorMap ? frame.ColorMap : file.gif->SColorMap;
    if (!colours || !colours->Colors || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
        return DecodeStatus::Damaged;
    // The frame's rows are read whole even where they lie off the screen.
    if (!WithinLimits(std::uint32_t(frame.Width), std::uint32_t(frame.Height), limits))
        return DecodeStatus::TooLarge;
    if (!target.Allocate(header.width, header.height))
        return DecodeStatus::NoMemory;
    std::vector<GifPixelType> line;
    try {
        // Sized by the frame, not the screen, because giflib writes a whole frame row into it.
        line.resize(std::size_t(frame.Width));
    } catch (const std::bad_alloc &) {
        return DecodeStatus::NoMemory;
    }
    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4,
    // every 4th from 2, every 2nd from 1.
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    // For an interlaced frame of 10 rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? kStart[pass] : 0, step = frame.Interlace ? kStep[pass] : 1;
        for (int y = start; y < frame.Height; y += step) {
            // Data that ends early leaves the rest of the frame clear, as viewers show it.
            if (DGifGetLine(file.gif, line.data(), frame.Width) != GIF_OK)
                return DecodeStatus::Ok;
            const std::uint32_t screenY = std::uint32_t(frame.Top) + std::uint32_t(y);
            // The row has already been taken from the decoder, which keeps the later ones in step.
            // The loop goes on because the next interlace pass can return to rows that are on the
            // screen.
            if (screenY >= header.height)
                continue;
            std::uint8_t *row = target.Row(screenY);
            for (int x = 0; x < frame.Width; ++x) {
                const std::uint32_t screenX = std::uint32_t(frame.Left) + std::uint32_t(x);
                // Columns only grow, so the rest of the row is off the screen too.
                if (screenX >= header.width)
                    break;
                const int index = line[std::size_t(x)];
                std::uint8_t *p = row + std::size_t(screenX) * 4;
                // An index past the end of the colour table is drawn clear rather than looked up.
                // When there is no transparent colour, -1 matches no index.
                if (index == transparent || index >= colours->ColorCount) {
                    p[0] = p[1] = p[2] = p[3] = 0;
                } else {
                    const GifColorType &c = colours->Colors[index];
                    p[0] = c.Blue;
                    p[1] = c.Green;
                    p[2] = c.Red;
                    p[3] = 255;
                }
            }
        }
    }
    return DecodeStatus::Ok;
}

} // namespace platform::imaging
