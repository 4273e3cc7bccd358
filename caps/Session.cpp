/*
 * Holds at most one kit picture and passes the album's work on to it. The opening calls close the
 * old picture, ask the kit for a new one and hand the outcome to Adopt, which either stores it
 * with its size or logs the failure. Rotate, Crop and Render need that picture and fail without
 * one. Width and height are copies of the picture's own, so whatever changes the picture must
 * refresh them.
 */
#include "caps/Session.h"

#include <string>
#include <vector>

#include "platform/imaging/PictureDecoder.h"
#include "caps/AlbumLog.h"

namespace caps {

using namespace platform::imagingkit;

bool Session::Adopt(std::unique_ptr<KitPicture> picture, int result, std::u16string_view path)
{
    if (!picture) {
        // The log formats a NUL-terminated string, which a view does not promise, so the path is
        // copied first.
        const std::u16string text(path);
        ALBUM_ERROR_PATH(text.c_str());
        ALBUM_ERROR_VALUE(result);
        return false;
    }
    m_picture = std::move(picture);
    m_width = m_picture->Width();
    m_height = m_picture->Height();
    return true;
}

bool Session::OpenFromFile(std::u16string_view path, int format)
{
    Close();
    int result = KIT_OK;
    auto picture = KitPicture::FromFile(path, format, result);
    return Adopt(std::move(picture), result, path);
}

bool Session::OpenFromTypedFile(std::u16string_view path, int format)
{
    Close();
    // Only a regular file within the kit's size is read: no wait on a FIFO, no
    // gigabyte copied before a limit is looked at. A file that is not there ends quietly.
    std::vector<std::uint8_t> bytes;
    const auto read = platform::imaging::PictureDecoder::ReadFile(path, kMaxFileBytes, bytes);
    if (read == platform::imaging::DecodeStatus::NoFile)
        return false;
    // Stays in place when the file exists but could not be read: FromMemory is then skipped, and
    // Adopt logs this code with the null picture.
    int result = KIT_ERR_FILE;
    std::unique_ptr<KitPicture> picture;
    if (read == platform::imaging::DecodeStatus::Ok)
        picture = KitPicture::FromMemory(bytes.data(), bytes.size(), format, result);
    return Adopt(std::move(picture), result, path);
}

bool Session::OpenFromMemory(std::u16string_view path, int format)
{
    return OpenFromFile(path, format);
}

void Session::DecodedSize(int width, int height, int minSide, int &outWidth, int &outHeight)
{
    // The smaller side becomes minSide and the other keeps the proportion, rounded to nearest: 640
    // x 480 with minSide 256 gives 341 x 256, and 480 x 640 gives 256 x 341.
    const float r = static_cast<float>(width) / static_cast<float>(height);
    if (r >= 1.0f) {
        outWidth = static_cast<int>(static_cast<float>(minSide) * r + 0.5f);
        outHeight = minSide;
    } else {
        outWidth = minSide;
        outHeight = static_cast<int>(static_cast<float>(minSide) / r + 0.5f);
    }
}

bool Session::OpenFromDecodedBuffer(std::u16string_view path, int minSide)
{
    Close();
    int result = KIT_OK;
    auto picture = KitPicture::FromFileReduced(path, minSide, result);
    return Adopt(std::move(picture), result, path);
}

bool Session::OpenFromBuffer(const RawBuffer &raw)
{
    Close();
    int result = KIT_OK;
    auto picture = KitPicture::FromPixels(raw.pixels, raw.width, raw.height, raw.bytesPerRow, raw.pixelFormat, result);
    return Adopt(std::move(picture), result, u"(buffer)");
}

int Session::Rotate(int code)
{
    if (!m_picture)
        return KIT_ERR_ARGUMENT;
    const int result = m_picture->Rotate(code);
    // A turn can swap the sides, so the size is read back from the picture; after a failure the
    // stored size stays as it was.
    if (result == KIT_OK) {
        m_width = m_picture->Width();
        m_height = m_picture->Height();
    }
    return result;
}

int Session::Crop(int x, int y, int width, int height)
{
    if (!m_picture)
        return KIT_ERR_ARGUMENT;
    const int result = m_picture->Crop(x, y, width, height);
    if (result == KIT_OK) {
        m_width = m_picture->Width();
        m_height = m_picture->Height();
    }
    return result;
}

bool Session::Render(Buffer &target, int width, int height)
{
    // The buffer must have been allocated beforehand and hold height rows of its own stride, as
    // the kit writes straight into it.
    if (!m_picture || !target.pixels || target.size < target.bytesPerRow * static_cast<std::uint32_t>(height))
        return false;
    const int result =
        m_picture->Render(target.pixels, width, height, static_cast<int>(target.bytesPerRow), PIXEL_RGB565);
    if (result != KIT_OK) {
        ALBUM_ERROR_VALUE(result);
        return false;
    }
    return true;
}

void Session::Close()
{
    m_width = 0;
    m_height = 0;
    m_picture.reset();
}

} // namespace caps
