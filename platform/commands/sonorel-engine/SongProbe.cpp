/*
 * Decides from a few bounded reads whether a file has the structure its extension promises, before
 * a tag reader walks through it. WorthReading wraps a descriptor in a read function and passes it
 * with the file's size to LooksLikeSong, which picks the test for the kind. The tests see the file
 * only through that function, which returns fewer bytes than asked at the end of the file and none
 * on an error, so they check what they got before they index into it.
 */
#include "SongProbe.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/HostFile.h"
#include "platform/io/UniqueFd.h"

namespace sonorel {
namespace {

// A song's header holds a handful of chunks or metadata blocks.
constexpr int kMaxBlocks = kMaxRiffChunks;

// Reads four bytes as a little-endian number; the caller makes sure that at + 3 lies inside the
// view. The step through std::uint8_t keeps bytes above 0x7F from being sign-extended.
std::uint32_t Le32(std::string_view b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

// The length of the MPEG audio frame whose header starts here; 0 when it is none.
int FrameLength(const unsigned char *h)
{
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (h[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;   // 0: reserved, 1: III, 2: II, 3: I
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    const int padding = (h[2] >> 1) & 1;
    // Reserved values are refused, and so is bitrate index 0 (free format), which gives no length
    // to compute. This also keeps the table lookups in range and the rate below from being zero.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 || (h[3] & 3) == 2)
        return 0;
    static constexpr int kKbps[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr int kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const bool mpeg1 = version == 3;
    const int layerIndex = 3 - layer; // 0: I, 1: II, 2: III
    const int bitrate = kKbps[mpeg1 ? 0 : 1][layerIndex][bitrateIndex] * 1000;
    const int rate = kRates[version][rateIndex];
    if (layerIndex == 0)
        return (12 * bitrate / rate + padding) * 4;
    if (layerIndex == 2 && !mpeg1)
        return 72 * bitrate / rate + padding;
    // For the header FF FB 90 00 (MPEG 1, layer III, 128 kbit/s, 44100 Hz, no padding) this is 144
    // * 128000 / 44100 = 417 bytes.
    return 144 * bitrate / rate + padding;
}

// Two frames in a row of the same kind: one header alone is too easily found by chance.
bool HasFramePair(std::string_view bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        const int length = FrameLength(b + i);
        // The next header must lie wholly within the bytes read, as FrameLength looks at four
        // bytes.
        if (length == 0 || i + std::size_t(length) + 4 > bytes.size())
            continue;
        const unsigned char *next = b + i + length;
        // The masks compare version, layer and sample rate. Bitrate and padding may differ between
        // frames of one song, so they are left out.
        if (FrameLength(next) != 0 && (next[1] & 0x1E) == (b[i + 1] & 0x1E) && (next[2] & 0x0C) == (b[i + 2] & 0x0C))
            return true;
    }
    return false;
}

// Where the audio starts: after an ID3v2 tag at the start; false for a tag that is
// broken or too large to read.
bool AfterId3v2(std::uint64_t size, const ReadAt &read, std::uint64_t &start)
{
    start = 0;
    const std::string head = read(0, 10);
    if (head.size() < 10 || head.compare(0, 3, "ID3") != 0)
        return true;
    // The tag's size is four bytes of seven bits each, highest first; a set top bar bit means it
    // is broken. The bytes 00 00 02 01 give 2 * 128 + 1 = 257, so the audio starts at 267.
    std::uint64_t tag = 0;
    for (int i = 6; i < 10; ++i) {
        if (std::uint8_t(head[i]) & 0x80)
            return false;
        tag = tag << 7 | std::uint8_t(head[i]);
    }
    if (tag > kMaxTagBytes)
        return false;
    // The size leaves out the ten-byte header, and the ten-byte footer that flag 0x10 announces.
    start = 10 + tag + ((std::uint8_t(head[5]) & 0x10) ? 10 : 0);
    return start < size;
}

// Where the audio ends: before an ID3v1 tag and an APE tag at the end.
std::uint64_t BeforeEndTags(std::uint64_t size, const ReadAt &read)
{
    std::uint64_t end = size;
    // The ID3v1 tag goes first because it is the last thing in the file; an APE footer is then
    // looked for right before it.
    if (end >= 128 && read(end - 128, 3) == "TAG")
        end -= 128;
    if (end >= 32) {
        const std::string footer = read(end - 32, 32);
        if (footer.size() == 32 && footer.compare(0, 8, "APETAGEX") == 0) {
            // The stored size covers the items and the footer but not the 32-byte header, whose
            // presence the top flag bit tells. A size that reaches past the start gives 0, which
            // LooksLikeMpeg refuses.
            const std::uint64_t tag = std::uint64_t(Le32(footer, 12)) + ((Le32(footer, 20) & 0x80000000u) ? 32 : 0);
            end = tag < end ? end - tag : 0;
        }
    }
    return end;
}

bool LooksLikeMpeg(std::uint64_t size, const ReadAt &read)
{
    std::uint64_t start = 0;
    if (!AfterId3v2(size, read, start) || !HasFramePair(read(start, kProbeBytes)))
        return false;
    // The tag reader looks for the last frame from the end backwards as well.
    const std::uint64_t end = BeforeEndTags(size, read);
    if (end <= start)
        return false;
    // The window at the end never reaches back into the ID3v2 tag, where picture data could pass
    // for frames.
    const std::uint64_t from = std::max(start, end > kProbeBytes ? end - kProbeBytes : 0);
    return HasFramePair(read(from, std::size_t(end - from)));
}

bool LooksLikeFlac(std::uint64_t size, const ReadAt &read)
{
    std::uint64_t at = 0;
    if (!AfterId3v2(size, read, at) || read(at, 4) != "fLaC")
        return false;
    at += 4;
    for (int block = 0; block < kMaxBlocks; ++block) {
        const std::string header = read(at, 4);
        if (header.size() < 4)
            return false;
        const std::uint64_t length = std::uint64_t(std::uint8_t(header[1])) << 16 |
                                     std::uint64_t(std::uint8_t(header[2])) << 8 | std::uint8_t(header[3]);
        // Four header bytes and a 24-bit big-endian length: after "fLaC" at 0, the header 00 00 00
        // 22 moves from 4 to 4 + 4 + 34 = 42. A length past the end makes the next read come back
        // short.
        at += 4 + length;
        if (std::uint8_t(header[0]) & 0x80) // the last metadata block
            return at <= size;
    }
    return false;
}

bool LooksLikeOgg(std::uint64_t size, const ReadAt &read)
{
    if (read(0, 4) != "OggS")
        return false;
    // The reader finds the last page from the end backwards.
    const std::uint64_t from = size > kProbeBytes ? size - kProbeBytes : 0;
    return read(from, std::size_t(size - from)).find("OggS") != std::string::npos;
}

bool LooksLikeWav(std::uint64_t size, const ReadAt &read)
{
    const std::string head = read(0, 12);
    if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "WAVE") != 0)
        return false;
    std::uint64_t at = 12;
    for (int chunk = 0; chunk < kMaxBlocks; ++chunk) {
        if (at + 8 > size)
            return true;
        const std::string header = read(at, 8);
        if (header.size() < 8)
            return true;
        const std::uint64_t length = Le32(header, 4);
        // Chunks are padded to an even length, so one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    // Reached when the chunk limit is used up: the file passes only if no further chunk header
    // fits.
    return at + 8 > size;
}

} // namespace

bool LooksLikeSong(std::string_view extension, std::uint64_t size, const ReadAt &read)
{
    std::string kind(extension);
    // Lowercased in a copy, so ".MP3" is tested like ".mp3"; the dot is part of the extension.
    std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (size > kMaxSongBytes)
        return false;
    if (kind == ".mp3")
        return LooksLikeMpeg(size, read);
    if (kind == ".flac")
        return LooksLikeFlac(size, read);
    if (kind == ".ogg")
        return LooksLikeOgg(size, read);
    if (kind == ".wav")
        return LooksLikeWav(size, read);
    return false;
}

bool WorthReading(const std::string &hostPath, std::string_view extension)
{
    const platform::io::UniqueFd file(platform::fs::OpenForReading(hostPath, kMaxSongBytes));
    return file && WorthReading(file.Get(), extension);
}

// The descriptor stays open and remains the caller's, which may go on to read the same file
// through it.
bool WorthReading(int fd, std::string_view extension)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    const off_t size = info.st_size;
    const ReadAt read = [fd](std::uint64_t offset, std::size_t count) {
        std::string bytes(count, '\0');
        const long got = platform::io::UniqueFd::ReadUpToAt(fd, bytes.data(), count, offset);
        bytes.resize(got > 0 ? std::size_t(got) : 0);
        return bytes;
    };
    return size >= 0 && LooksLikeSong(extension, std::uint64_t(size), read);
}

} // namespace sonorel
