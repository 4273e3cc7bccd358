/*
 * Grabs a video's first frame under a lock, so one component can serve several threads, one decode
 * at a time.
 */
#include "services/camera_album/CQxvVideoThumnail.h"

#include <string>

#include "caps/AlbumLog.h"

namespace Trelin::Services::CameraAlbum {

bool CQxvVideoThumnail::GrabThumbnail(std::u16string_view path, platform::imagingkit::VideoFrame &frame, int &width,
                                      int &height)
{
    const std::u16string text(path);
    AlbumLog(u"%s(%s)", u"CQxvVideoThumnail::GrabThumbnail", text.c_str());
    if (path.empty()) {
        ALBUM_ERROR();
        return false;
    }
    std::lock_guard lock(m_lock);
    if (!m_requested) {
        AlbumLog(u"Init CLSID_GetThumbnail.");
        m_requested = true;
    }
    // width and height still hold the caller's box here; they take the frame's size only on
    // success.
    std::string why;
    const bool ok = platform::imagingkit::DecodeFirstVideoFrame(path, width, height, frame, &why);
    // The logged result is 0 or the general failure code, and the last value is the pixel buffer's
    // element count, not a handle.
    AlbumLog(u"IGetThumbnail::get_Thumbnail  HRESULT = %u  hBitmap = %u", ok ? 0u : 0x80004005u,
             static_cast<unsigned>(frame.pixels.size()));
    if (!ok) {
        AlbumLog(u"%s is refused: %hs", text.c_str(), why.c_str());
        ALBUM_ERROR_PATH(text.c_str());
        return false;
    }
    width = frame.width;
    height = frame.height;
    return true;
}

} // namespace Trelin::Services::CameraAlbum
