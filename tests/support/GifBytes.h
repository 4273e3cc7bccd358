#pragma once
// Small GIFs built block by block, for the tests of the GIF walker and the decoders
// that use it. Every frame is one LZW stream of a single black pixel: decoders fill
// the rest of a frame with the background.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace testsupport::gif {

inline void PutWord(std::vector<std::uint8_t> &out, unsigned value)
{
    out.push_back(std::uint8_t(value & 0xFF));
    out.push_back(std::uint8_t(value >> 8));
}

// The header and the logical screen with a colour table of two colours.
inline std::vector<std::uint8_t> Screen(unsigned width, unsigned height)
{
    std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
    PutWord(out, width);
    PutWord(out, height);
    out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});
    return out;
}

// A graphic control extension.
inline std::vector<std::uint8_t> Control() { return {0x21, 0xF9, 4, 0, 0, 0, 0, 0}; }

// A frame's descriptor (with a local table of two colours if asked), code size and data.
inline std::vector<std::uint8_t> Frame(unsigned left, unsigned top, unsigned width, unsigned height,
                                       bool localTable = false)
{
    std::vector<std::uint8_t> out{0x2C};
    PutWord(out, left);
    PutWord(out, top);
    PutWord(out, width);
    PutWord(out, height);
    out.push_back(localTable ? 0x81 : 0);
    if (localTable)
        out.insert(out.end(), {0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF});
    out.insert(out.end(), {2, 2, 0x44, 0x01, 0});
    return out;
}

inline std::vector<std::uint8_t> Trailer() { return {0x3B}; }

inline std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace testsupport::gif
