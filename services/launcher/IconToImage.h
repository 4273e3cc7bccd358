#pragma once
// Turning a shell icon into an engine image: the icon is drawn with its mask and
// in colour into two 32-bit sections, the mask decides each pixel's alpha (0
// where the icon is transparent, else 0xFF), and the pixels become an image.
#include "platform/gdi/BitmapSection.h"
#include "platform/gdi/Icon.h"
#include "services/launcher/LaunchItem.h"

#include <cstdint>
#include <vector>

namespace Qxv::Services::Launcher {

// Empty when the sections cannot be made or the image does not load.
ImagePtr IconToImage(const platform::gdi::Icon *icon, int width, int height);

// Sets each colour pixel's alpha from the mask pixel at the same place.
void ApplyMaskAlpha(const platform::gdi::BitmapSection &mask, platform::gdi::BitmapSection &colour);

// A bitmap file in one block: file header, a 40-byte information header (bottom-up,
// 32 bits, bit fields), the three colour masks and the section's pixels.
std::vector<std::uint8_t> BuildBitmapFile(const platform::gdi::BitmapSection &pixels);

} // namespace Qxv::Services::Launcher
