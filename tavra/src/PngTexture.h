#pragma once
// PNG pictures read straight into textures with the PNG library, for the pictures
// the image library would read to the very same pixels: 8-bit RGB or RGBA, no
// transparent colour, no gamma or colour profile (which the image library would
// apply), sides that are already a texture's (powers of two, at most
// Image::kMaxTextureSide). The texture is the one Image::GetTexture makes.
// Anything else is not taken, and goes to the image library as before: the shell's
// start shows only such pictures, so the image library (some sixty libraries with
// what it pulls in) is loaded when a page first shows another kind.
#include "tavra/include/TextureResource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavra {

class PngTexture {
public:
    // Decoded rows, top row first, each `pitch` bytes, in the image library's
    // channel order (blue, green, red, alpha on this machine).
    struct Pixels {
        int width = 0;
        int height = 0;
        int depth = 0; // 24 or 32
        std::size_t pitch = 0;
        std::vector<std::uint8_t> rows;
    };

    // Whether an engine path's name ends in ".png", in any case.
    static bool IsPngName(std::u16string_view path);

    // False, leaving out empty, for what is not such a picture or does not read.
    static bool Decode(const std::uint8_t *data, std::size_t size, Pixels &out);
    static bool DecodeFile(const std::string &hostPath, Pixels &out);

    // The picture's texture; false when it is not taken here (or no texture could
    // be made), and the caller reads it the usual way.
    static bool Load(const std::string &hostPath, SPTextureResource &out);
};

} // namespace tavra
