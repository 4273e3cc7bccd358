#pragma once
// Drawing an icon into a bitmap section at a size, stretched by nearest pixel:
// DI_MASK draws the mask (white where transparent, black elsewhere); DI_NORMAL
// keeps the destination where the icon is transparent and puts the icon's colour
// elsewhere.
#include "platform/gdi/BitmapSection.h"
#include "platform/gdi/Icon.h"

namespace platform::gdi {

inline constexpr unsigned DI_MASK = 1;
inline constexpr unsigned DI_IMAGE = 2;
inline constexpr unsigned DI_NORMAL = 3;

// Clipped to the section; false without an icon, for a size below 1 or no flag.
bool DrawIconEx(BitmapSection &target, int x, int y, const Icon *icon, int width, int height, unsigned flags);

// The system's icon size, as its metrics give it.
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
int GetSystemMetrics(int index);

} // namespace platform::gdi
