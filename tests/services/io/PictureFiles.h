/*
 * Draws a two-colour 24-bit bitmap and encodes it in the format the caller names, all in memory,
 * so a test gets the bytes of a picture file without one on disk.
 */
#pragma once
// Pictures for the loader's tests, made with the image library: the left quarter
// red, the rest blue.
#include "tests/support/ScratchDeviceRoot.h"

#include <FreeImage.h>

#include <string>
#include <vector>

namespace iotest {

inline std::vector<std::uint8_t> Picture(FREE_IMAGE_FORMAT format, int width, int height)
{
    FIBITMAP *bitmap = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width; ++x) {
            // Integer division sets the edge: a width of 10 gives two red columns, a width below 4
            // none.
            row[x * 3 + FI_RGBA_RED] = x < width / 4 ? 255 : 0;
            row[x * 3 + FI_RGBA_GREEN] = 0;
            row[x * 3 + FI_RGBA_BLUE] = x < width / 4 ? 0 : 255;
        }
    }
    FIMEMORY *memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(format, bitmap, memory, 0);
    BYTE *bytes = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &bytes, &size);
    // The bytes belong to the memory stream, so they are copied before it closes.
    std::vector<std::uint8_t> out(bytes, bytes + size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    return out;
}

} // namespace iotest
