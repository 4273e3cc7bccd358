#pragma once
// Decoded pixels straight into a 32-bit bitmap of the image library, for the
// library's bitmap operations (scaling, turning, converting) that follow.
#include "platform/imaging/PixelTarget.h"

struct FIBITMAP;

namespace platform::imaging {

class FreeImageTarget final : public PixelTarget {
public:
    FreeImageTarget() = default;
    ~FreeImageTarget() override;
    FreeImageTarget(const FreeImageTarget &) = delete;
    FreeImageTarget &operator=(const FreeImageTarget &) = delete;

    bool Allocate(std::uint32_t width, std::uint32_t height) override;
    std::uint8_t *Row(std::uint32_t y) override;

    // Turns and mirrors the bitmap as an EXIF orientation (2 to 8) says a viewer
    // must; false when the library cannot.
    bool Orient(int orientation);
    // Made a 24-bit bitmap when every pixel is opaque, as the picture's own format
    // held it (a JPEG, a PNG without alpha); false when the library cannot.
    bool DropOpaqueAlpha();
    // The bitmap, now the caller's.
    FIBITMAP *Release() noexcept;

private:
    FIBITMAP *m_bitmap = nullptr;
    std::uint32_t m_height = 0;
};

} // namespace platform::imaging
