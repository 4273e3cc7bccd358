#pragma once
// The layout of a "QTC1" compressed texture file: a magic, a level count, then
// one record per mipmap level (level 0 first), each followed directly by its
// pixel data. Little-endian, no padding. Reading checks every record against
// the bytes actually present and makes no GL call.
#include "tavra/include/TavraExport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavra {

class TAVRA_API QtcFile {
public:
    static constexpr uint32_t kMagic = 0x31435451;  // "QTC1"
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr std::size_t kLevelHeaderSize = 24;
    static constexpr uint32_t kMaxSide = 1024;

    enum Format : uint32_t {
        RGBA8888 = 1,
        RGB888 = 2,
        RGB565 = 3,
        ATCExplicitAlpha = 20,
        ATCRGB = 21,
    };

    struct Level {
        uint32_t width;
        uint32_t height;
        uint32_t format;
        uint32_t dataSize;
        // Inside the buffer that was read; valid while it is.
        const unsigned char *data;
    };

    // How a level of a format goes to GL.
    struct Upload {
        bool compressed;
        uint32_t internalFormat;
        uint32_t format;  // pixel format, uncompressed only
        uint32_t type;    // pixel type, uncompressed only
        uint32_t bytesPerPixel;  // uncompressed only
    };

    enum class Error {
        None,
        NoData,
        BadMagic,
        Truncated,   // a header or a level's data runs past the end
        BadSize,     // a side of 0 or above 1024
        BadFormat,
    };

    // Reads the whole layout; on failure Levels holds the levels before the bad one.
    bool Read(const unsigned char *data, std::size_t size);
    Error GetError() const noexcept { return m_error; }
    uint32_t GetDeclaredLevelCount() const noexcept { return m_declared; }
    const std::vector<Level> &GetLevels() const noexcept { return m_levels; }

    // False for a format number the loader does not know.
    static bool GetUpload(uint32_t format, Upload &out);
    // Whether data holds the magic (at least four bytes).
    static bool HasMagic(const unsigned char *data, std::size_t size);

private:
    std::vector<Level> m_levels;
    uint32_t m_declared = 0;
    Error m_error = Error::NoData;
};

} // namespace tavra
