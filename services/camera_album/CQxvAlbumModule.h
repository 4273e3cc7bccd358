#pragma once
// Reads the album program's media list under its named mutex and makes picture
// and video thumbnails as complete 16-bit bitmap files in memory.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imagingkit/VideoClip.h"
#include "platform/process/WaitableMutex.h"
#include "services/camera_album/CQxvVideoThumnail.h"
#include "services/camera_album/MediaItem.h"
#include "services/camera_album/MediaKind.h"

namespace Trelin::Services::CameraAlbum {

class CQxvAlbumModule {
public:
    static constexpr char16_t kMediaListPath[] = u"\\Application Data\\Qxv\\Qxv ALBUM\\PX_MediaList.db";
    static constexpr char16_t kMutexName[] = u"CAMERA_ALBUM_MUTEX";
    static constexpr std::uint32_t kMutexWaitMs = 5000;
    static constexpr std::size_t kMaxItems = 99;
    static constexpr int kThumbnailSide = 256;
    // No picture is made larger than this on either side.
    static constexpr int kMaxPictureSide = 2048;

    CQxvAlbumModule();
    ~CQxvAlbumModule();
    CQxvAlbumModule(const CQxvAlbumModule &) = delete;
    CQxvAlbumModule &operator=(const CQxvAlbumModule &) = delete;

    // Replaces the list from the file; false (the list kept) when the file is
    // missing, the mutex stays busy or the file cannot be opened.
    bool LoadMediaList();
    static MediaKind GetMediaKind(std::u16string_view path) { return CameraAlbum::GetMediaKind(path); }
    static bool IsAnimatedGif(std::u16string_view path);

    bool GrabVideoThumbnail(std::u16string_view path, std::vector<std::uint8_t> &bitmapFile);
    bool GetImageThumbnail(std::u16string_view path, std::vector<std::uint8_t> &bitmapFile);
    // The same with the source's size (upright) given back rather than kept: for
    // any thread (a video component guards itself).
    static bool MakeVideoThumbnail(CQxvVideoThumnail &video, std::u16string_view path,
                                   std::vector<std::uint8_t> &bitmapFile, int &sourceWidth, int &sourceHeight);
    static bool MakeImageThumbnail(std::u16string_view path, std::vector<std::uint8_t> &bitmapFile,
                                   int &sourceWidth, int &sourceHeight);
    // The whole picture turned upright as its EXIF orientation says, decoded once
    // to the size shown: as large as fits boxWidth x boxHeight with its shape
    // kept, but never larger than the picture. The source size is the picture's
    // own, upright. Any thread.
    static bool MakeUprightPicture(std::u16string_view path, int boxWidth, int boxHeight,
                                   std::vector<std::uint8_t> &bitmapFile, int &sourceWidth, int &sourceHeight);
    // The next frame of a video played, fitted into boxWidth x boxHeight, with its
    // size and how long it stays. Any thread.
    static bool MakeVideoFrame(platform::imagingkit::VideoClip &clip, int boxWidth, int boxHeight,
                               std::vector<std::uint8_t> &bitmapFile, int &width, int &height, int &durationMs);
    // A bottom-up 16-bit bit-field bitmap file of the pixels (top row first).
    static bool MakeBitmapFile(int width, int height, const std::uint8_t *pixels, std::uint32_t bytesPerRow,
                               std::vector<std::uint8_t> &bitmapFile);

    // The crop of a source to a supported shape and the output size for it.
    struct Framing {
        int cropX, cropY, cropWidth, cropHeight;
        int outWidth, outHeight;
    };
    static Framing FrameFor(int width, int height);

    const std::vector<MediaItem> &Items() const { return m_items; }
    void RemoveItem(std::size_t index);
    std::int32_t SlideshowFlag() const { return m_slideshow; }
    int SourceWidth() const { return m_sourceWidth; }
    int SourceHeight() const { return m_sourceHeight; }

private:
    std::vector<MediaItem> m_items;
    std::unique_ptr<platform::process::WaitableMutex> m_mutex;
    std::mutex m_reload;
    std::int32_t m_slideshow = 1;
    CQxvVideoThumnail m_video;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
};

} // namespace Trelin::Services::CameraAlbum
