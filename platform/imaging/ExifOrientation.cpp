/*
 * Finds the orientation in two stages: FromJpeg steps through the marker segments by their stored
 * lengths until one starts with "Exif\0\0", then FromTiffBlock reads what follows as a TIFF block,
 * with its own byte order and a directory of 12-byte entries. Offsets in the block count from its
 * own first byte, so the prefix has to be cut off first. Both return 0 for malformed data as well
 * as for a missing tag, so a caller cannot tell the two apart.
 */
#include "platform/imaging/ExifOrientation.h"

#include <cstring>

namespace platform::imaging {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;

// Builds numbers byte by byte, so the pointer needs no alignment. Neither method checks bounds;
// the caller must have done so.
struct Endian {
    bool little;
    std::uint16_t U16(const std::uint8_t *p) const
    {
        return little ? std::uint16_t(p[0] | p[1] << 8) : std::uint16_t(p[0] << 8 | p[1]);
    }
    std::uint32_t U32(const std::uint8_t *p) const
    {
        // The bytes are widened before the shift, because a byte of 0x80 or more moved up by 24
        // would not fit in an int.
        return little ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                            std::uint32_t(p[3]) << 24
                      : std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
                            std::uint32_t(p[3]);
    }
};

// The entry's first value as a number, for the integer types only.
bool IntegerValue(const Endian &endian, std::uint16_t type, const std::uint8_t *value, long long &out)
{
    // Short values sit at the start of the four-byte field in either byte order, so each type is
    // read from its first byte. A big-endian SHORT 6 is stored as 00 06 00 00; read as a LONG it
    // would give 393216.
    switch (type) {
    case 1: out = value[0]; return true;                                    // BYTE
    case 6: out = static_cast<std::int8_t>(value[0]); return true;          // SBYTE
    case 3: out = endian.U16(value); return true;                           // SHORT
    case 8: out = static_cast<std::int16_t>(endian.U16(value)); return true; // SSHORT
    case 4: out = endian.U32(value); return true;                           // LONG
    case 9: out = static_cast<std::int32_t>(endian.U32(value)); return true; // SLONG
    default: return false;
    }
}

} // namespace

int ExifOrientation::FromTiffBlock(const std::uint8_t *data, std::size_t size)
{
    if (!data || size < 8)
        return 0;
    Endian endian{};
    if (data[0] == 'I' && data[1] == 'I')
        endian.little = true;
    else if (data[0] == 'M' && data[1] == 'M')
        endian.little = false;
    else
        return 0;
    if (endian.U16(data + 2) != 42)
        return 0;
    const std::uint32_t ifd = endian.U32(data + 4);
    // The first test keeps the subtraction in the second from wrapping; the two bytes asked for
    // hold the entry count.
    if (ifd > size || size - ifd < 2)
        return 0;
    const std::uint32_t count = endian.U16(data + ifd);
    // Only the entries that are inside the block are looked at.
    const std::size_t room = (size - ifd - 2) / 12;
    // The stated count is not enough to go by: a 40-byte block with its directory at 8 has room
    // for (40 - 8 - 2) / 12 = 2 entries, even if it claims 10.
    for (std::size_t i = 0; i < count && i < room; ++i) {
        const std::uint8_t *entry = data + ifd + 2 + i * 12;
        if (endian.U16(entry) != kOrientationTag)
            continue;
        // An entry holds the tag at 0, the type at 2, the count at 4 and the value at 8. The value
        // is kept in a long long so that a large LONG or a negative number fails the range test
        // instead of being cut down into it.
        long long value = 0;
        // A count of at least one fits in the entry's own four bytes for these types.
        if (endian.U32(entry + 4) < 1 || !IntegerValue(endian, endian.U16(entry + 2), entry + 8, value))
            return 0;
        return value >= 1 && value <= 8 ? int(value) : 0;
    }
    return 0;
}

int ExifOrientation::FromJpeg(const std::uint8_t *data, std::size_t size)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return 0;
    std::size_t at = 2;
    // Four bytes are needed for the marker and the length after it.
    while (at + 4 <= size) {
        if (data[at] != 0xFF)
            return 0;
        const std::uint8_t marker = data[at + 1];
        // Moves on by one byte only, since the second 0xFF may itself begin the marker.
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the first scan, or the end: no EXIF after them
            return 0;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // markers without a length
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker's, so 2 is the smallest valid
        // one. The loop condition keeps size - at - 2 from wrapping.
        const std::size_t length = std::size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || length > size - at - 2)
            return 0;
        const std::uint8_t *segment = data + at + 4;
        const std::size_t segmentSize = length - 2;
        // APP1 segments may carry other data, such as XMP, and those are stepped over. The first
        // EXIF segment settles the answer, even when that is 0.
        if (marker == 0xE1 && segmentSize >= 6 && std::memcmp(segment, "Exif\0\0", 6) == 0)
            return FromTiffBlock(segment + 6, segmentSize - 6);
        // A segment at 2 with length 16 puts the next marker at 2 + 2 + 16 = 20.
        at += 2 + length;
    }
    return 0;
}

} // namespace platform::imaging
