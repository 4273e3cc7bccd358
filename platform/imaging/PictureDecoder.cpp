/*
 * Recognises a picture by its leading bytes and passes it to the reader for that format, either
 * for the header alone or for a full decode. Two further functions load a device file, whole or
 * just its start, into a vector that can then be handed to those calls. Everything is static and
 * keeps no state. File names and extensions play no part in choosing the reader.
 */
#include "platform/imaging/PictureDecoder.h"

#include "platform/fs/File.h"
#include "platform/imaging/BmpReader.h"
#include "platform/imaging/GifReader.h"
#include "platform/imaging/IcoReader.h"
#include "platform/imaging/JpegReader.h"
#include "platform/imaging/PngReader.h"
#include "platform/imaging/TiffReader.h"

#include <cstring>
#include <new>

namespace platform::imaging {

PictureFormat PictureDecoder::Sniff(const std::uint8_t *data, std::size_t size)
{
    // The longest signature, PNG's, takes 8 bytes; this one check lets the comparisons below read
    // without further bounds tests.
    if (!data || size < 8)
        return PictureFormat::Unknown;
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return PictureFormat::Jpeg;
    if (std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return PictureFormat::Png;
    if (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)
        return PictureFormat::Gif;
    // The two TIFF signatures stand for the two byte orders, little-endian (II) and big-endian
    // (MM).
    if (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0)
        return PictureFormat::Tiff;
    if (data[0] == 'B' && data[1] == 'M')
        return PictureFormat::Bmp;
    // An icon directory: reserved, type 1, at least one image.
    if (data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0 && (data[4] | data[5]) != 0)
        return PictureFormat::Ico;
    return PictureFormat::Unknown;
}

DecodeStatus PictureDecoder::ReadHeader(const std::uint8_t *data, std::size_t size, PictureHeader &header)
{
    // Clearing first means that a caller who reuses a header sees no sides or format from an
    // earlier picture, even when the data is not recognised.
    header = PictureHeader{};
    switch (Sniff(data, size)) {
    case PictureFormat::Jpeg: return JpegReader::Header(data, size, header);
    case PictureFormat::Png: return PngReader::Header(data, size, header);
    case PictureFormat::Gif: return GifReader::Header(data, size, header);
    case PictureFormat::Tiff: return TiffReader::Header(data, size, header);
    case PictureFormat::Bmp: return BmpReader::Header(data, size, header);
    case PictureFormat::Ico: return IcoReader::Header(data, size, header);
    case PictureFormat::Unknown: break;
    }
    return DecodeStatus::Unsupported;
}

DecodeStatus PictureDecoder::Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                                    PixelTarget &target, PictureHeader &header)
{
    // Callers rely on this reset: the imaging factory reads a width of 0 after Unsupported as a
    // format that was not taken.
    header = PictureHeader{};
    switch (Sniff(data, size)) {
    case PictureFormat::Jpeg: return JpegReader::Decode(data, size, limits, target, header);
    case PictureFormat::Png: return PngReader::Decode(data, size, limits, target, header);
    case PictureFormat::Gif: return GifReader::Decode(data, size, limits, target, header);
    case PictureFormat::Tiff: return TiffReader::Decode(data, size, limits, target, header);
    case PictureFormat::Bmp: return BmpReader::Decode(data, size, limits, target, header);
    case PictureFormat::Ico: return IcoReader::Decode(data, size, limits, target, header);
    case PictureFormat::Unknown: break;
    }
    return DecodeStatus::Unsupported;
}

DecodeStatus PictureDecoder::ReadFile(std::u16string_view cePath, std::size_t maxBytes,
                                      std::vector<std::uint8_t> &bytes)
{
    bytes.clear();
    fs::File file;
    // Opening refuses what is not a regular file without waiting on it.
    if (cePath.empty() || !file.Open(cePath, fs::File::Mode::Read))
        return DecodeStatus::NoFile;
    // The sign is tested before the cast below, where a negative size would turn into a huge
    // unsigned one.
    if (file.Size() <= 0)
        return DecodeStatus::Damaged;
    if (std::size_t(file.Size()) > maxBytes)
        return DecodeStatus::TooLarge;
    // The size comes from the file, so running out of memory is reported as a status and does not
    // escape as an exception.
    try {
        bytes.resize(std::size_t(file.Size()));
    } catch (const std::bad_alloc &) {
        return DecodeStatus::NoMemory;
    }
    // The length is passed as an int, so maxBytes should stay within its range; the factory's cap
    // of 64 << 20 = 67,108,864 does.
    const int read = file.Read(bytes.data(), int(bytes.size()));
    if (read <= 0)
        return DecodeStatus::Damaged;
    // A file that shrank meanwhile is read as far as it goes.
    bytes.resize(std::size_t(read));
    return DecodeStatus::Ok;
}

// Unlike ReadFile, this sets no limit on the file's size, because only the head is loaded.
DecodeStatus PictureDecoder::ReadFileHead(std::u16string_view cePath, std::size_t count,
                                          std::vector<std::uint8_t> &bytes)
{
    bytes.clear();
    fs::File file;
    if (cePath.empty() || !file.Open(cePath, fs::File::Mode::Read))
        return DecodeStatus::NoFile;
    // The smaller of the two counts wins: a 10-byte file asked for 4096 bytes gives 10. A size of
    // zero or less gives an empty buffer.
    bytes.resize(std::min(count, std::size_t(file.Size() > 0 ? file.Size() : 0)));
    const int read = bytes.empty() ? 0 : file.Read(bytes.data(), int(bytes.size()));
    bytes.resize(read > 0 ? std::size_t(read) : 0);
    // An empty file, a count of 0 and a failed read all end as Damaged.
    return bytes.empty() ? DecodeStatus::Damaged : DecodeStatus::Ok;
}

} // namespace platform::imaging
