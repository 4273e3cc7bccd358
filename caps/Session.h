#pragma once
// One imaging-kit session of the album: a picture opened one of the album's ways,
// turned, cropped and rendered into a 16-bit buffer, then closed in one call.
// Every open closes what the session held first; a failed open leaves it closed.
#include <cstdint>
#include <memory>
#include <string_view>

#include "caps/Buffer.h"
#include "platform/imagingkit/KitPicture.h"

namespace caps {

// Pixels in memory for OpenFromBuffer: top row first.
struct RawBuffer {
    const void *pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    int pixelFormat = platform::imagingkit::PIXEL_RGB565;
};

class Session {
public:
    Session() = default;
    ~Session() { Close(); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool OpenFromFile(std::u16string_view path, int format);
    // Through a stream over the file: the kit reads the file itself.
    bool OpenFromTypedFile(std::u16string_view path, int format);
    // The whole file loaded into memory first.
    bool OpenFromMemory(std::u16string_view path, int format);
    // Decoded small by the platform decoder (its smaller side minSide) first.
    bool OpenFromDecodedBuffer(std::u16string_view path, int minSide);
    bool OpenFromBuffer(const RawBuffer &raw);

    int Rotate(int code);
    int Crop(int x, int y, int width, int height);
    // Renders the session scaled into the buffer, width x height, 16-bit.
    bool Render(Buffer &target, int width, int height);
    void Close();

    bool IsOpen() const { return m_picture != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The size asked of the platform decoder for a source: the smaller side 256.
    static void DecodedSize(int width, int height, int minSide, int &outWidth, int &outHeight);

private:
    bool Adopt(std::unique_ptr<platform::imagingkit::KitPicture> picture, int result, std::u16string_view path);

    std::unique_ptr<platform::imagingkit::KitPicture> m_picture;
    int m_width = 0;
    int m_height = 0;
};

} // namespace caps
