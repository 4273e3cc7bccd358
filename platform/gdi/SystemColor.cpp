#include "platform/gdi/SystemColor.h"

#include <array>

namespace platform::gdi {
namespace {

// The default theme: scroll bar, background, active caption, inactive caption,
// menu, window, window frame, menu text, window text, caption text, ...
constexpr std::array<std::uint32_t, 25> kTheme = {
    0x00C8C8C8, 0x00000000, 0x00A05A00, 0x00808080, 0x00FFFFFF, 0x00FFFFFF, 0x00000000,
    0x00000000, 0x00000000, 0x00FFFFFF, 0x00C8C8C8, 0x00C8C8C8, 0x00808080, 0x00A05A00,
    0x00FFFFFF, 0x00C8C8C8, 0x00808080, 0x00808080, 0x00000000, 0x00000000, 0x00FFFFFF,
    0x00404040, 0x00E0E0E0, 0x00000000, 0x00E1FFFF};

} // namespace

std::uint32_t GetSysColor(std::uint32_t index)
{
    const std::uint32_t plain = index & ~SYS_COLOR_INDEX_FLAG;
    return plain < kTheme.size() ? kTheme[plain] : 0;
}

} // namespace platform::gdi
