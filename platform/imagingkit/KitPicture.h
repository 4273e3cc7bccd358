#pragma once
// One decoded picture of the imaging kit: opened from a file, memory or raw
// pixels, turned by quarter turns, cropped, and rendered scaled into a 16-bit
// buffer. Pictures are outside data: sizes are checked before any allocation.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/imagingkit/KitTypes.h"

namespace platform::imagingkit {

// The format of a file, or of bytes in memory (KIT_OK and the format, else an error).
int DetectFormat(std::u16string_view cePath, int &format);
int DetectFormat(const std::uint8_t *data, std::size_t size, int &format);
// The EXIF "Orientation" of a picture file (1 to 8); KIT_ERR_NOT_FOUND when it has none.
int ReadOrientation(std::u16string_view cePath, int &orientation);

class KitPicture {
public:
    ~KitPicture();
    KitPicture(const KitPicture &) = delete;
    KitPicture &operator=(const KitPicture &) = delete;

    static std::unique_ptr<KitPicture> FromFile(std::u16string_view cePath, int format, int &result);
    static std::unique_ptr<KitPicture> FromMemory(const std::uint8_t *data, std::size_t size, int format, int &result);
    // Pixels of the given format (PIXEL_RGB565 or PIXEL_BGR888), top row first.
    static std::unique_ptr<KitPicture> FromPixels(const void *pixels, int width, int height, int stride, int pixelFormat,
                                                  int &result);
    // The file decoded at a reduced size: its smaller side at least minSide where
    // the decoder can reduce while decoding (JPEG), then scaled so that it is minSide.
    static std::unique_ptr<KitPicture> FromFileReduced(std::u16string_view cePath, int minSide, int &result);
    // The file decoded once to the size it is shown at in boxWidth x boxHeight: its
    // shape kept, never larger than the picture itself. The source size is the
    // picture's own, as its header states it (as stored, before any turn).
    static std::unique_ptr<KitPicture> FromFileFitted(std::u16string_view cePath, int boxWidth, int boxHeight,
                                                      int &result, int &sourceWidth, int &sourceHeight);

    int Width() const;
    int Height() const;
    int Rotate(int code);
    int Crop(int x, int y, int width, int height);
    // Scales the picture to width x height into the buffer, top row first.
    int Render(void *buffer, int width, int height, int stride, int pixelFormat) const;

private:
    struct Bitmap;
    explicit KitPicture(Bitmap *bitmap) : m_bitmap(bitmap) {}
    static std::unique_ptr<KitPicture> Adopt(void *dib, int &result);
    Bitmap *m_bitmap;
};

} // namespace platform::imagingkit
