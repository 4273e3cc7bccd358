#pragma once
// AVI files of JPEG frames (one video stream, no sound) for the video tests, and
// the edits that make them hostile: sides claimed in the headers other than the
// frames hold, a frame that claims more bytes than it carries (the file holds
// them as a hole, so a gigabyte costs no disk), no index.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport::avi {

struct Frame {
    std::vector<std::uint8_t> bytes; // a JPEG
    std::uint32_t claimed = 0;       // the chunk's size; 0: the bytes' own
};

struct Contents {
    int width = 0, height = 0; // as the headers claim them
    int fps = 6;
    std::vector<Frame> frames;
    bool index = true;
};

namespace detail {

inline void Put32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void Put16(std::vector<std::uint8_t> &out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void Tag(std::vector<std::uint8_t> &out, const char *fourcc)
{
    out.insert(out.end(), fourcc, fourcc + 4);
}

// A chunk of this payload, padded to an even size.
inline std::vector<std::uint8_t> Chunk(const char *fourcc, const std::vector<std::uint8_t> &data)
{
    std::vector<std::uint8_t> out;
    Tag(out, fourcc);
    Put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2)
        out.push_back(0);
    return out;
}

inline std::vector<std::uint8_t> List(const char *kind, const std::vector<std::uint8_t> &data)
{
    std::vector<std::uint8_t> body;
    Tag(body, kind);
    body.insert(body.end(), data.begin(), data.end());
    return Chunk("LIST", body);
}

} // namespace detail

// Writes the file (false when it cannot be written).
inline bool Write(const std::string &path, const Contents &contents)
{
    using namespace detail;
    std::uint32_t largest = 0;
    for (const Frame &f : contents.frames)
        largest = std::max(largest, f.claimed ? f.claimed : static_cast<std::uint32_t>(f.bytes.size()));
    const auto count = static_cast<std::uint32_t>(contents.frames.size());
    const auto width = static_cast<std::uint32_t>(contents.width), height = static_cast<std::uint32_t>(contents.height);

    std::vector<std::uint8_t> avih;
    for (std::uint32_t v : {1000000u / static_cast<std::uint32_t>(contents.fps), largest * 6, 0u, 0x10u, count, 0u, 1u,
                            largest, width, height, 0u, 0u, 0u, 0u})
        Put32(avih, v);
    std::vector<std::uint8_t> strh;
    Tag(strh, "vids");
    Tag(strh, "MJPG");
    for (std::uint32_t v : {0u, 0u, 1u, static_cast<std::uint32_t>(contents.fps), 0u, count, largest, 0xFFFFFFFFu, 0u})
        Put32(strh, v);
    for (std::uint16_t v : {std::uint16_t(0), std::uint16_t(0), std::uint16_t(width), std::uint16_t(height)})
        Put16(strh, v);
    std::vector<std::uint8_t> strf;
    for (std::uint32_t v : {40u, width, height})
        Put32(strf, v);
    Put16(strf, 1);
    Put16(strf, 24);
    Tag(strf, "MJPG");
    for (std::uint32_t v : {width * height * 3, 0u, 0u, 0u, 0u})
        Put32(strf, v);
    std::vector<std::uint8_t> strl = Chunk("strh", strh);
    const std::vector<std::uint8_t> strfChunk = Chunk("strf", strf);
    strl.insert(strl.end(), strfChunk.begin(), strfChunk.end());
    std::vector<std::uint8_t> hdrlBody = Chunk("avih", avih);
    const std::vector<std::uint8_t> strlList = List("strl", strl);
    hdrlBody.insert(hdrlBody.end(), strlList.begin(), strlList.end());
    const std::vector<std::uint8_t> hdrl = List("hdrl", hdrlBody);

    // The frames' chunks, each at its place in the "movi" list; a claimed size
    // beyond the bytes is left as a hole.
    struct Piece {
        std::uint64_t at;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Piece> pieces;
    std::vector<std::uint8_t> index;
    const std::uint64_t moviData = 12 + hdrl.size() + 12; // "RIFF" size "AVI ", hdrl, "LIST" size "movi"
    std::uint64_t movi = 4;                               // "movi"
    for (const Frame &f : contents.frames) {
        const std::uint32_t size = f.claimed ? f.claimed : static_cast<std::uint32_t>(f.bytes.size());
        Tag(index, "00dc");
        Put32(index, 0x10);
        Put32(index, static_cast<std::uint32_t>(movi));
        Put32(index, size);
        std::vector<std::uint8_t> head;
        Tag(head, "00dc");
        Put32(head, size);
        head.insert(head.end(), f.bytes.begin(), f.bytes.end());
        pieces.push_back({moviData - 4 + movi, head});
        movi += 8 + size + (size % 2);
    }
    std::vector<std::uint8_t> tail;
    if (contents.index)
        tail = Chunk("idx1", index);
    const std::uint64_t riffBody = 4 + hdrl.size() + 8 + movi + tail.size();

    std::vector<std::uint8_t> start;
    Tag(start, "RIFF");
    Put32(start, static_cast<std::uint32_t>(riffBody));
    Tag(start, "AVI ");
    start.insert(start.end(), hdrl.begin(), hdrl.end());
    Tag(start, "LIST");
    Put32(start, static_cast<std::uint32_t>(movi));
    Tag(start, "movi");
    pieces.insert(pieces.begin(), {0, start});
    pieces.push_back({8 + riffBody - tail.size(), tail});

    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = ::ftruncate(fd, static_cast<off_t>(8 + riffBody)) == 0;
    for (const Piece &piece : pieces)
        written = written && ::pwrite(fd, piece.bytes.data(), piece.bytes.size(), static_cast<off_t>(piece.at)) ==
                                 static_cast<ssize_t>(piece.bytes.size());
    return ::close(fd) == 0 && written;
}

} // namespace testsupport::avi
