/*
 * Paints the two fallback icons into a pixel buffer, each on its first request, after which the
 * same handle is returned.
 */
#include "platform/shell/DefaultIcons.h"

#include "platform/gdi/DrawIcon.h"

#include <vector>

namespace platform::shell {
namespace {

// A rounded tile of one colour with a lighter top band, transparent corners.
gdi::IconHandle Draw(std::uint32_t body, std::uint32_t band, int bandRows, int insetTop)
{
    const int side = gdi::GetSystemMetrics(gdi::SM_CXICON);
    std::vector<std::uint32_t> pixels(std::size_t(side) * side, 0);
    for (int y = insetTop; y < side - 2; ++y) {
        for (int x = 2; x < side - 2; ++x) {
            // Leaves a 2 by 2 block transparent at each corner of the tile.
            const bool corner = (x < 4 || x >= side - 4) && (y < insetTop + 2 || y >= side - 4);
            if (corner)
                continue;
            // The colours passed in carry no alpha, so opacity is added here. The folder's band
            // covers rows 6 to 9.
            pixels[std::size_t(y) * side + x] = 0xFF000000u | (y < insetTop + bandRows ? band : body);
        }
    }
    return gdi::Icon::FromArgb(side, side, std::move(pixels));
}

} // namespace

gdi::IconHandle DefaultProgramIcon()
{
    static const gdi::IconHandle icon = Draw(0x3060C0, 0x80A0E0, 8, 2);
    return icon;
}

gdi::IconHandle DefaultFolderIcon()
{
    static const gdi::IconHandle icon = Draw(0xE0B040, 0xF0D080, 4, 6);
    return icon;
}

} // namespace platform::shell
