/*
 * Turns the media list file into stamped items, and pictures and videos into 16-bit bitmap files
 * held in memory. The static makers open a source through the imaging kit, get RGB565 pixels and
 * pass them to MakeBitmapFile; they return sizes through references and touch no member, so
 * AlbumWorker can call them on its thread. The two instance methods keep the source size in
 * members instead. LoadMediaList holds the named mutex while it reads the file, and replaces the
 * items only once the bytes are in memory.
 */
#include "services/camera_album/CQxvAlbumModule.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "caps/Buffer.h"
#include "caps/Session.h"
#include "platform/fs/CePath.h"
#include "platform/fs/HostFile.h"
#include "platform/imagingkit/KitPicture.h"
#include "caps/AlbumLog.h"
#include "services/camera_album/MediaListReader.h"

namespace Trelin::Services::CameraAlbum {

using namespace platform::imagingkit;

namespace {

// No list file or GIF is read beyond this; larger ones are not the album's.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

bool ReadWhole(std::u16string_view cePath, std::vector<std::uint8_t> &bytes)
{
    // A FIFO, a folder or an oversized file is refused before any byte is read.
    std::string text;
    if (platform::fs::ReadWholeFile(platform::fs::HostPath(cePath), kMaxFileBytes, text) !=
        platform::fs::FileRefusal::None)
        return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

bool FileExists(std::u16string_view cePath)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(platform::fs::HostPath(cePath), ec);
}

// Only a regular file is listed; its size and modified time go with it.
bool StampOf(std::u16string_view cePath, MediaItem &item)
{
    const std::filesystem::path path = platform::fs::HostPath(cePath);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // On failure file_size returns its largest value, so ec decides: an unreadable size or time is
    // stored as 0 and the file is still listed.
    item.size = ec ? 0 : size;
    const auto modified = std::filesystem::last_write_time(path, ec);
    item.modified = ec ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    return true;
}

void PutU16(std::vector<std::uint8_t> &out, std::size_t at, std::uint16_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Least significant byte first, as bitmap fields are stored, whatever the host's own order: 66
// becomes 42 00 00 00 in hex.
void PutU32(std::vector<std::uint8_t> &out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

CQxvAlbumModule::CQxvAlbumModule()
{
    AlbumLog(u"CQxvAlbumModule::CQxvAlbumModule");
    m_mutex = platform::process::WaitableMutex::Open(kMutexName);
}

CQxvAlbumModule::~CQxvAlbumModule()
{
    AlbumLog(u"CQxvAlbumModule::~CQxvAlbumModule");
}

bool CQxvAlbumModule::IsAnimatedGif(std::u16string_view path)
{
    std::vector<std::uint8_t> bytes;
    // The qualifier picks the free function that walks the bytes; the plain name would find this
    // member. An unreadable file counts as not animated.
    return ReadWhole(path, bytes) && CameraAlbum::IsAnimatedGif(bytes.data(), bytes.size());
}

bool CQxvAlbumModule::LoadMediaList()
{
    // m_reload keeps two threads from rebuilding m_items at once, and the named mutex guards the
    // file. Items and RemoveItem take neither, so a reload must not overlap them. A missing list
    // is answered before the wait of up to 5 seconds.
    std::lock_guard reload(m_reload);
    if (!m_mutex || !FileExists(kMediaListPath))
        return false;
    if (!m_mutex->Wait(kMutexWaitMs))
        return false;
    std::vector<std::uint8_t> bytes;
    const bool read = ReadWhole(kMediaListPath, bytes);
    if (read) {
        // The old list goes only after the file has been read, so a refused read leaves the items
        // and the slideshow flag as they were.
        m_items.clear();
        m_slideshow = 0;
        MediaListReader::Read(bytes.data(), bytes.size(), [this](const MediaLine &line) {
            MediaItem item;
            // True goes on to the next line: a file that is gone or of an unlisted kind is passed
            // over and takes none of the 99 places.
            if (!StampOf(line.path, item))
                return true;
            const MediaKind kind = GetMediaKind(line.path);
            if (kind == KIND_NOT_LISTED)
                return true;
            item.path = line.path;
            item.property0 = line.property0;
            item.property1 = line.property1;
            item.property2 = line.property2;
            item.kind = kind;
            // Only a GIF is opened to settle this; a video is playable by its extension alone, and
            // a still GIF gets 0.
            item.playable = kind == KIND_VIDEO ? 1 : (kind == KIND_GIF && IsAnimatedGif(line.path) ? 1 : 0);
            if (kind == KIND_PICTURE)
                m_slideshow = 1;
            m_items.push_back(std::move(item));
            return m_items.size() < kMaxItems;
        });
    }
    m_mutex->Release();
    return read;
}

void CQxvAlbumModule::RemoveItem(std::size_t index)
{
    // An index past the end is ignored. Later items move down one place, so indexes held elsewhere
    // go stale; the list file is not changed.
    if (index < m_items.size())
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
}

bool CQxvAlbumModule::MakeBitmapFile(int width, int height, const std::uint8_t *pixels, std::uint32_t bytesPerRow,
                                     std::vector<std::uint8_t> &file)
{
    if (width <= 0 || height <= 0 || !pixels || bytesPerRow < static_cast<std::uint32_t>(width) * 2)
        return false;
    const std::uint32_t row = static_cast<std::uint32_t>(width) * 2;
    // A bitmap's rows are each padded to a multiple of four bytes.
    const std::uint32_t stride = (row + 3) / 4 * 4;
    const std::uint32_t image = stride * static_cast<std::uint32_t>(height);
    // The two headers take 14 + 40 bytes and the colour masks 12, which puts the pixels at 66. For
    // 256 x 256 the stride is 512, the image 131072 and the file 131138 bytes. Row padding and
    // unset fields keep the 0 given here.
    file.assign(66 + static_cast<std::size_t>(image), 0);
    file[0] = 'B';
    file[1] = 'M';
    PutU32(file, 2, 66 + image);
    PutU32(file, 10, 66);
    PutU32(file, 14, 40);
    PutU32(file, 18, static_cast<std::uint32_t>(width));
    PutU32(file, 22, static_cast<std::uint32_t>(height));
    PutU16(file, 26, 1);
    PutU16(file, 28, 16);
    PutU32(file, 30, 3);
    PutU32(file, 34, image);
    PutU32(file, 46, 3);
    PutU32(file, 54, 0xF800);
    PutU32(file, 58, 0x07E0);
    PutU32(file, 62, 0x001F);
    // The positive height in the header means bottom row first, so rows are turned over: with a
    // height of 3, source row 0 lands in file row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&file[66 + static_cast<std::size_t>(height - 1 - y) * stride], pixels + static_cast<std::size_t>(y) * bytesPerRow, row);
    return true;
}

bool CQxvAlbumModule::GrabVideoThumbnail(std::u16string_view path, std::vector<std::uint8_t> &bitmapFile)
{
    return MakeVideoThumbnail(m_video, path, bitmapFile, m_sourceWidth, m_sourceHeight);
}

bool CQxvAlbumModule::MakeVideoThumbnail(CQxvVideoThumnail &video, std::u16string_view path,
                                         std::vector<std::uint8_t> &bitmapFile, int &sourceWidth, int &sourceHeight)
{
    sourceWidth = sourceHeight = 0;
    const std::u16string text(path);
    VideoFrame frame;
    // These go in as the box to fit and come back as the frame's size, so the source size reported
    // is that of the grabbed frame.
    int width = kThumbnailSide, height = kThumbnailSide;
    if (!video.GrabThumbnail(path, frame, width, height)) {
        ALBUM_ERROR_PATH(text.c_str());
        return false;
    }
    AlbumLog(u"%s %d %d %d", text.c_str(), 16, width, height);
    sourceWidth = width;
    sourceHeight = height;
    if (width == 0 || height == 0) {
        ALBUM_ERROR_PATH(text.c_str());
        return false;
    }
    caps::Session session;
    caps::RawBuffer raw{frame.pixels.data(), width, height, frame.stride, PIXEL_RGB565};
    if (!session.OpenFromBuffer(raw)) {
        ALBUM_ERROR_PATH(text.c_str());
        return false;
    }
    caps::Buffer buffer;
    if (!buffer.Allocate(kThumbnailSide, kThumbnailSide) || !session.Render(buffer, kThumbnailSide, kThumbnailSide)) {
        ALBUM_ERROR_PATH(text.c_str());
        return false;
    }
    return MakeBitmapFile(kThumbnailSide, kThumbnailSide, buffer.pixels, buffer.bytesPerRow, bitmapFile);
}

bool CQxvAlbumModule::MakeVideoFrame(VideoClip &clip, int boxWidth, int boxHeight,
                                     std::vector<std::uint8_t> &bitmapFile, int &width, int &height, int &durationMs)
{
    width = height = durationMs = 0;
    if (boxWidth <= 0 || boxHeight <= 0 || boxWidth > kMaxPictureSide || boxHeight > kMaxPictureSide)
        return false;
    VideoFrame frame;
    // Next moves the clip on even if a later check fails, while a bad box leaves it where it
    // stood; AlbumWorker drops the clip on failure, so its frame count stays in step. The buffer
    // is measured here because MakeBitmapFile sees only a pointer.
    if (!clip.Next(boxWidth, boxHeight, frame, durationMs) || frame.stride <= 0 ||
        frame.pixels.size() < static_cast<std::size_t>(frame.stride) * static_cast<std::size_t>(frame.height) ||
        !MakeBitmapFile(frame.width, frame.height, frame.pixels.data(), static_cast<std::uint32_t>(frame.stride),
                        bitmapFile))
        return false;
    width = frame.width;
    height = frame.height;
    return true;
}

// Cuts a centred piece whose shape is 44:15, 4:3, 3:4 or 20:33, trimming one side only. 1920 x
// 1080 (ratio 1.78) becomes 1440 x 1080 at x 240, 1000 x 1000 becomes 1000 x 750 at y 125, and
// 3000 x 1000 becomes 2933 x 1000 at x 33. Both sizes must be above 0.
CQxvAlbumModule::Framing CQxvAlbumModule::FrameFor(int width, int height)
{
    Framing f{0, 0, width, height, 256, 256};
    const float r = static_cast<float>(width) / static_cast<float>(height);
    const float wide = 44.0f / 15.0f, four3 = 4.0f / 3.0f, three4 = 0.75f, tall = 20.0f / 33.0f;
    if (r == wide || r == four3 || r == three4 || r == tall) {
        // a supported shape already
    } else if (r > wide) {
        f.cropWidth = static_cast<int>(static_cast<float>(height) * wide);
    } else if (r > four3) {
        f.cropWidth = static_cast<int>(static_cast<float>(height) * four3);
    } else if (r >= 1.0f) {
        f.cropHeight = static_cast<int>(static_cast<float>(width) / four3);
    } else if (r > three4) {
        f.cropWidth = static_cast<int>(static_cast<float>(height) * three4);
    } else if (r > tall) {
        f.cropHeight = static_cast<int>(static_cast<float>(width) / three4);
    } else {
        f.cropHeight = static_cast<int>(static_cast<float>(width) / tall);
    }
    // Truncation can bring a tiny side to 0: for 1 x 1 the crop height works out as 0 and is
    // raised to 1.
    f.cropWidth = std::max(1, std::min(f.cropWidth, width));
    f.cropHeight = std::max(1, std::min(f.cropHeight, height));
    f.cropX = (width - f.cropWidth) / 2;
    f.cropY = (height - f.cropHeight) / 2;
    // r is still the source's ratio, not the crop's: 2000 x 800 is cut to 1066 x 800 but goes out
    // as 256 x 128.
    if (r >= 2.0f) {
        f.outWidth = 256;
        f.outHeight = 128;
    } else if (r <= 0.5f) {
        f.outWidth = 128;
        f.outHeight = 256;
    }
    return f;
}

bool CQxvAlbumModule::GetImageThumbnail(std::u16string_view path, std::vector<std::uint8_t> &bitmapFile)
{
    return MakeImageThumbnail(path, bitmapFile, m_sourceWidth, m_sourceHeight);
}

bool CQxvAlbumModule::MakeImageThumbnail(std::u16string_view path, std::vector<std::uint8_t> &bitmapFile,
                                         int &sourceWidth, int &sourceHeight)
{
    sourceWidth = sourceHeight = 0;
    const std::u16string text(path);
    int format = 0;
    int result = DetectFormat(path, format);
    if (result != KIT_OK) {
        ALBUM_ERROR_PATH(text.c_str());
        ALBUM_ERROR_VALUE(result);
        return false;
    }
    int orientation = 1;
    ReadOrientation(path, orientation);
    const int degrees = orientation == 3 ? 180 : (orientation == 6 ? 90 : (orientation == 8 ? 270 : 0));

    caps::Session session;
    bool open = false;
    if (format == FORMAT_JPEG) {
        // A JPEG is tried as a typed file, then from memory, then, above 614400 bytes, through a
        // decoded buffer. If none opens it, OpenFromFile below is the last try, and the only one
        // for other formats.
        open = session.OpenFromTypedFile(path, format) || session.OpenFromMemory(path, format);
        std::error_code ec;
        // The largest value that file_size returns on failure would pass the comparison, so ec is
        // checked after it.
        if (!open && std::filesystem::file_size(platform::fs::HostPath(path), ec) > 614400 && !ec)
            open = session.OpenFromDecodedBuffer(path, kThumbnailSide);
    }
    if (!open && !session.OpenFromFile(path, format)) {
        ALBUM_ERROR_PATH(text.c_str());
        return false;
    }
    const bool quarter = degrees == 90 || degrees == 270;
    // Read before the turn, so a quarter turn swaps the sides: 4000 x 3000 stored with orientation
    // 6 is reported as 3000 x 4000.
    sourceWidth = quarter ? session.Height() : session.Width();
    sourceHeight = quarter ? session.Width() : session.Height();
    if (sourceWidth == 0 || sourceHeight == 0) {
        ALBUM_ERROR_PATH(text.c_str());
        return false;
    }
    if (degrees != 0) {
        // A failed turn or crop is only logged, and the thumbnail is made from the session as it
        // stands.
        result = session.Rotate(degrees == 90 ? ROTATE_90 : (degrees == 180 ? ROTATE_180 : ROTATE_270));
        if (result != KIT_OK)
            ALBUM_ERROR_VALUE(result);
    }
    const Framing f = FrameFor(session.Width(), session.Height());
    if (f.cropWidth != session.Width() || f.cropHeight != session.Height()) {
        result = session.Crop(f.cropX, f.cropY, f.cropWidth, f.cropHeight);
        if (result != KIT_OK)
            ALBUM_ERROR_VALUE(result);
    }
    caps::Buffer buffer;
    if (!buffer.Allocate(f.outWidth, f.outHeight) || !session.Render(buffer, f.outWidth, f.outHeight)) {
        ALBUM_ERROR_PATH(text.c_str());
        return false;
    }
    // A white frame around the picture.
    for (int y = 0; y < f.outHeight; ++y) {
        // Rows are stepped by bytesPerRow, which need not equal the width in bytes. The frame
        // overwrites the outermost pixels, so the output size stays the same.
        auto *row = reinterpret_cast<std::uint16_t *>(buffer.pixels + static_cast<std::size_t>(y) * buffer.bytesPerRow);
        if (y == 0 || y == f.outHeight - 1) {
            std::fill(row, row + f.outWidth, 0xFFFF);
        } else {
            row[0] = 0xFFFF;
            row[f.outWidth - 1] = 0xFFFF;
        }
    }
    return MakeBitmapFile(f.outWidth, f.outHeight, buffer.pixels, buffer.bytesPerRow, bitmapFile);
}

bool CQxvAlbumModule::MakeUprightPicture(std::u16string_view path, int boxWidth, int boxHeight,
                                         std::vector<std::uint8_t> &bitmapFile, int &sourceWidth, int &sourceHeight)
{
    sourceWidth = sourceHeight = 0;
    const std::u16string text(path);
    int format = 0;
    int result = DetectFormat(path, format);
    if (result != KIT_OK || boxWidth <= 0 || boxHeight <= 0 || boxWidth > kMaxPictureSide ||
        boxHeight > kMaxPictureSide) {
        ALBUM_ERROR_PATH(text.c_str());
        ALBUM_ERROR_VALUE(result);
        return false;
    }
    int orientation = 1;
    ReadOrientation(path, orientation);
    const int degrees = orientation == 3 ? 180 : (orientation == 6 ? 90 : (orientation == 8 ? 270 : 0));
    const bool quarter = degrees == 90 || degrees == 270;
    // Decoded once, straight to the size shown: the box as the picture is stored.
    int storedWidth = 0, storedHeight = 0;
    // A quarter turn swaps the box: with orientation 6 and a box of 800 x 480, the stored picture
    // is fitted into 480 x 800 and fits the real box once turned.
    std::unique_ptr<KitPicture> picture = KitPicture::FromFileFitted(
        path, quarter ? boxHeight : boxWidth, quarter ? boxWidth : boxHeight, result, storedWidth, storedHeight);
    if (!picture) {
        ALBUM_ERROR_PATH(text.c_str());
        ALBUM_ERROR_VALUE(result);
        return false;
    }
    if (degrees != 0) {
        // Unlike in MakeImageThumbnail, a failed turn ends the job, so no picture is given out
        // lying on its side.
        result = picture->Rotate(degrees == 90 ? ROTATE_90 : (degrees == 180 ? ROTATE_180 : ROTATE_270));
        if (result != KIT_OK) {
            ALBUM_ERROR_VALUE(result);
            return false;
        }
    }
    // Rendered at the size it was decoded to: no second scaling.
    const int outWidth = picture->Width(), outHeight = picture->Height();
    caps::Buffer buffer;
    if (!buffer.Allocate(outWidth, outHeight)) {
        ALBUM_ERROR_PATH(text.c_str());
        return false;
    }
    result = picture->Render(buffer.pixels, outWidth, outHeight, static_cast<int>(buffer.bytesPerRow), PIXEL_RGB565);
    if (result != KIT_OK) {
        ALBUM_ERROR_VALUE(result);
        return false;
    }
    // The size as stored in the file, not as decoded for the box, with the sides swapped for a
    // quarter turn.
    sourceWidth = quarter ? storedHeight : storedWidth;
    sourceHeight = quarter ? storedWidth : storedHeight;
    return MakeBitmapFile(outWidth, outHeight, buffer.pixels, buffer.bytesPerRow, bitmapFile);
}

} // namespace Trelin::Services::CameraAlbum
