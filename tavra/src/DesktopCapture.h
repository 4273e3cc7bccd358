#pragma once
// The current GL draw surface, which stands for the screen, read back into a texture.
#include "tavra/include/RectF.h"
#include "tavra/include/TextureResource.h"

namespace tavra {

class DesktopCapture {
public:
    // rect is x, y, width, height in 16.16, measured from the top-left of the
    // surface; the part of it on the surface becomes a 5-6-5 texture of texture
    // sides. False when nothing of it is on the surface or it cannot be read.
    static bool Capture(const RectF &rect, SPTextureResource &out);
};

} // namespace tavra
