#pragma once
// The photo imaging kit's codes as the album uses them: results (0 success), file
// formats, pixel formats and quarter-turn rotation codes.
#include <cstddef>

namespace platform::imagingkit {

inline constexpr int KIT_OK = 0;
inline constexpr int KIT_ERR_FILE = 1;       // missing or unreadable file
inline constexpr int KIT_ERR_FORMAT = 2;     // not a supported picture
inline constexpr int KIT_ERR_ARGUMENT = 3;   // a size, rectangle or code out of range
inline constexpr int KIT_ERR_MEMORY = 4;     // more pixels than a picture may have
inline constexpr int KIT_ERR_NOT_FOUND = 5;  // no such metadata

// File formats. JPEG is the one the album opens with its extra attempts.
inline constexpr int FORMAT_JPEG = 1;
inline constexpr int FORMAT_PNG = 2;
inline constexpr int FORMAT_GIF = 3;
inline constexpr int FORMAT_BMP = 4;

// Pixel formats: 16-bit RGB 5-6-5, and 24-bit B, G, R bytes.
inline constexpr int PIXEL_RGB565 = 32;
inline constexpr int PIXEL_BGR888 = 8;

// Quarter turns, clockwise.
inline constexpr int ROTATE_90 = 1;
inline constexpr int ROTATE_180 = 2;
inline constexpr int ROTATE_270 = 0;

// No source may hold more pixels than this (a 64-megapixel picture).
inline constexpr long long kMaxPixels = 64LL * 1024 * 1024;
// No picture file larger than this is read (a 64-megapixel JPEG is far smaller).
inline constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;

} // namespace platform::imagingkit
