/*
 * Draws an icon by walking the destination pixels and tracing each one inside the section back to
 * an icon pixel, whose mask and colour replace it or combine with it.
 */
#include "platform/gdi/DrawIcon.h"

namespace platform::gdi {

bool DrawIconEx(BitmapSection &target, int x, int y, const Icon *icon, int width, int height, unsigned flags)
{
    if (!icon || width < 1 || height < 1 || !(flags & DI_NORMAL))
        return false;
    for (int row = 0; row < height; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= target.Height())
            continue;
        // Scaled in 64 bits and rounded down, which keeps the result below the icon's height: for
        // 16 rows drawn as 32, row 31 reads 31 * 16 / 32 = 15.
        const int sy = int(std::int64_t(row) * icon->Height() / height);
        for (int column = 0; column < width; ++column) {
            const int tx = x + column;
            if (tx < 0 || tx >= target.Width())
                continue;
            const int sx = int(std::int64_t(column) * icon->Width() / width);
            // In the combined mode a transparent pixel keeps the destination's low 24 bits, but
            // its colour is still XORed in: black leaves them alone, white inverts them.
            const bool transparent = icon->Transparent(sx, sy);
            std::uint32_t &pixel = target.At(tx, ty);
            if ((flags & DI_NORMAL) == DI_MASK) {
                pixel = transparent ? 0xFFFFFFu : 0u;
            } else if ((flags & DI_NORMAL) == DI_IMAGE) {
                pixel = icon->Colour(sx, sy);
            } else {
                // AND with the mask, then XOR with the colour image.
                pixel = (pixel & (transparent ? 0xFFFFFFu : 0u)) ^ icon->Colour(sx, sy);
            }
        }
    }
    return true;
}

int GetSystemMetrics(int index)
{
    return index == SM_CXICON || index == SM_CYICON ? 32 : 0;
}

} // namespace platform::gdi
