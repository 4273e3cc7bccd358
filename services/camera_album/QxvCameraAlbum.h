#pragma once
// The photo and video album behind the album pages: the media list the album
// program's indexer keeps, the items' fields, thumbnails in one reused image, and
// an event when the list changes. UI thread, but for the registry callback, which
// only posts; posts go under the album's own dispatch id, cancelled when it goes.
// The Request methods decode on the album's worker thread instead and announce
// the result on the UI thread, in the same album image.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <boost/intrusive_ptr.hpp>

#include "foundation/BString.h"
#include "foundation/DispatcherHandle.h"
#include "foundation/Event.h"
#include "platform/registry/RegistryTypes.h"
#include "services/camera_album/AlbumWorker.h"
#include "services/camera_album/CQxvAlbumModule.h"
#include "tavra/include/Image.h"

namespace Trelin::Services::CameraAlbum {

class QxvCameraAlbum {
public:
    static constexpr char16_t kAlbumKey[] = u"\\Software\\Qxv\\QxvAlbum";
    static constexpr char16_t kAlbumWindowClass[] = u"QxvAlbumClass";
    static constexpr char16_t kIndexerWindowClass[] = u"Pictrove";
    static constexpr char16_t kAlbumProgram[] = u"\\windows\\QxvAlbum.exe";
    static constexpr char16_t kIndexerProgram[] = u"\\windows\\Pictrove.exe";
    static constexpr std::uint32_t kIndexerCloseMessage = 1126;

    // On the process's UI dispatcher (a handle that refers to none takes it), or a
    // test's; a test may make the requests its own way.
    explicit QxvCameraAlbum(DispatcherHandle dispatcher = {}, AlbumWorker::Maker make = nullptr);
    virtual ~QxvCameraAlbum();
    QxvCameraAlbum(const QxvCameraAlbum &) = delete;
    QxvCameraAlbum &operator=(const QxvCameraAlbum &) = delete;

    bool Init(std::int32_t mode);
    std::int32_t GetImageCount() const { return static_cast<std::int32_t>(m_module.Items().size()); }
    Bstrlib::BString GetImageFilePath(std::int32_t index);
    std::int32_t GetImageFileType(std::int32_t index) const;
    // The item's file as listed, "<size>:<modified>": a text that differs when the
    // file was replaced under the same name; empty for no item.
    Bstrlib::BString GetImageFileStamp(std::int32_t index) const;
    std::int32_t GetItemPropertyAsInt(std::int32_t property, std::int32_t index) const;
    Bstrlib::BString GetItemPropertyAsString(std::int32_t property, std::int32_t index) const;
    bool IsItemPlayable(std::int32_t index) const;
    std::int32_t GetEnableSlideshow() const { return m_module.SlideshowFlag(); }
    tavra::Image *GetThumbnailImage(std::int32_t index);
    tavra::Image *GetVideoThumbnail(const Bstrlib::BString &path);
    tavra::Image *LoadImageFromFile(const Bstrlib::BString &path);
    // Off the UI thread: the item's thumbnail (or a picture's, fitted into width x
    // height and turned upright) is made on the worker thread; OnThumbnailReady
    // (the index) or OnPictureReady (1 made, 0 not) then fires on the UI thread
    // with the album image holding it and the actual size set, an empty image
    // after a failure. An item that cannot be shown stays in the list here, as
    // other requests may be waiting with its index; a thumbnail whose item has
    // changed meanwhile (a reload) is dropped unannounced. False when nothing was asked.
    // A picture is made before every thumbnail; the thumbnails asked in one turn of
    // the UI thread (the tiles that came on screen) before those asked earlier.
    bool RequestThumbnail(std::int32_t index);
    bool RequestPicture(const Bstrlib::BString &path, std::int32_t width, std::int32_t height);
    // A video played in a box of width x height, a frame at a time: frame n (from
    // 0) is made on the worker thread like a picture, and OnVideoFrameReady then
    // fires with n and the album image holding it, or with -1 when there is no
    // such frame (the video ended, or cannot be played). Asking for frame n + 1
    // after n goes on from where the video stands.
    bool RequestVideoFrame(const Bstrlib::BString &path, std::int32_t width, std::int32_t height, std::int32_t frame);
    // How long the last frame made stays before the next (milliseconds).
    std::int32_t GetVideoFrameDuration() const { return m_frameDuration; }
    // The album image as it is, for a Ready handler.
    tavra::Image *GetAlbumImage() { return m_image.get(); }
    // Drops the requests still waiting.
    void CancelRequests();
    // Drops the thumbnails still waiting (for tiles made again); what was opened stays.
    void CancelThumbnails();
    std::int32_t GetActualWidth() const { return m_actualWidth; }
    std::int32_t GetActualHeight() const { return m_actualHeight; }
    void CreateProcess(const Bstrlib::BString &program, const Bstrlib::BString &commandLine);
    // Throws std::invalid_argument naming the method when high is below low.
    std::int32_t GetRandom(std::int32_t low, std::int32_t high);
    std::uint32_t GetTickCount() const;
    void StartTickCount();
    std::uint32_t TickCountDelta() const;
    std::int32_t EnableScaladoCodec() const { return 1; }

    lodrin::event<void(std::int32_t)> OnDBUpdate;
    lodrin::event<void(std::int32_t)> OnThumbnailReady;
    lodrin::event<void(std::int32_t)> OnPictureReady;
    lodrin::event<void(std::int32_t)> OnVideoFrameReady;

    // The registry's notification thread.
    virtual void OnRegistryChange();
    void MainThreadDBUpdate(std::int32_t n);

    CQxvAlbumModule &Module() { return m_module; }
    std::size_t WatchCount() const { return m_watches.size(); }

private:
    bool InRange(std::int32_t index) const { return index >= 0 && index < GetImageCount(); }
    bool LoadInto(const std::vector<std::uint8_t> &bitmapFile);
    AlbumWorker &Worker();
    // UI thread: a request's result.
    void Made(AlbumWorker::Result &result);

    CQxvAlbumModule m_module;
    Bstrlib::BString m_lastPath{u""};
    std::vector<platform::registry::Notification> m_watches;
    boost::intrusive_ptr<tavra::Image> m_image;
    std::uint32_t m_startTick = 0;
    std::int32_t m_actualWidth = 0;
    std::int32_t m_actualHeight = 0;
    std::int32_t m_mode = 0;
    std::int32_t m_frameDuration = 0;
    // The registry thread and the worker post through it: nothing they post reaches
    // a dispatcher that has gone.
    DispatcherHandle m_dispatcher;
    std::uint32_t m_dispatchId = 0;
    AlbumWorker::Maker m_make;
    std::unique_ptr<AlbumWorker> m_worker;
    // The batch of the thumbnails asked in this turn of the UI thread; it closes
    // with the turn.
    std::uint32_t m_batch = 0;
    bool m_batchOpen = false;
};

} // namespace Trelin::Services::CameraAlbum
