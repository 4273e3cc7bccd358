/*
 * Answers questions about media items by index from the list in m_module, and shows pictures
 * through one image that each load clears and fills again, so a returned pointer shows its picture
 * only until the next load. Init loads the list and sets a registry watch; a change is posted to
 * the UI thread, where the list is reloaded before OnDBUpdate fires. Pictures are made at once by
 * the Get and Load methods, or by a Request method, whose job passes through the worker and comes
 * back to Made. List, image and sizes have no lock and rely on that one thread.
 */
#include "services/camera_album/QxvCameraAlbum.h"

#include <random>
#include <string>
#include <stdexcept>
#include <utility>

#include "foundation/CThreadDispatcher.h"
#include "platform/clock/Clock.h"
#include "platform/process/Program.h"
#include "platform/registry/RegistryApi.h"
#include "platform/window/Window.h"
#include "caps/AlbumLog.h"

namespace Trelin::Services::CameraAlbum {

namespace reg = platform::registry;

QxvCameraAlbum::QxvCameraAlbum(DispatcherHandle dispatcher, AlbumWorker::Maker make)
    : m_image(new tavra::Image()),
      m_dispatcher(dispatcher.IsAlive() ? std::move(dispatcher) : CThreadDispatcher::FindHandle()),
      m_make(std::move(make))
{
    m_dispatchId = m_dispatcher.NewDispatchId();
    AlbumLog(u"Trelin::Services::CameraAlbum::QxvCameraAlbum::QxvCameraAlbum");
}

QxvCameraAlbum::~QxvCameraAlbum()
{
    // Init started the indexer in this mode, so it is asked to close here. The message is posted,
    // so the destructor does not wait for an answer.
    if (m_mode == 2) {
        if (platform::window::HWND indexer = platform::window::FindWindow(kIndexerWindowClass)) {
            platform::window::PostMessage(indexer, kIndexerCloseMessage, 0, 0);
            AlbumLog(u"Close Pictrove.");
        }
    }
    AlbumLog(u"Trelin::Services::CameraAlbum::QxvCameraAlbum::~QxvCameraAlbum");
    // The worker delivers nothing more (a decode in hand ends on its own); what it
    // posted already is cancelled below.
    m_worker.reset();
    // No callback runs once its watch is closed; then nothing posted may run.
    for (reg::Notification watch : m_watches)
        reg::CloseNotification(watch);
    m_dispatcher.CancelAll(m_dispatchId);
}

bool QxvCameraAlbum::Init(std::int32_t mode)
{
    AlbumLog(u"Trelin::Services::CameraAlbum::QxvCameraAlbum::Init %d", static_cast<int>(mode));
    m_mode = mode;
    m_module.LoadMediaList();
    AlbumLog(u"Trelin::Services::CameraAlbum::QxvCameraAlbum::LaunchEngine");
    // Mode 1 starts the album program only when no window of it exists. Mode 2 starts the indexer
    // without such a test, and mode 0 starts nothing but still gets a watch below.
    if (mode == 1 && !platform::window::FindWindow(kAlbumWindowClass))
        platform::process::StartProgram(kAlbumProgram, u"-mode:gizmo -show:mini");
    else if (mode == 2)
        platform::process::StartProgram(kIndexerProgram, u"");
    // A refused mode has been stored and the list loaded by now, but no watch is set.
    if (mode < 0 || mode > 2)
        return false;
    // A watch that cannot be set does not fail Init; WatchCount shows whether one was added.
    reg::Notification watch = 0;
    if (reg::NotifyCallback(
            reg::HKEY_LOCAL_MACHINE, kAlbumKey, mode == 2 ? u"as_update" : u"tickcount",
            [this](reg::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) { OnRegistryChange(); }, 0,
            watch) == reg::ERROR_SUCCESS)
        m_watches.push_back(watch);
    return true;
}

void QxvCameraAlbum::OnRegistryChange()
{
    m_dispatcher.Post(m_dispatchId, [this] { MainThreadDBUpdate(1); });
}

// Indexes taken before the reload may name other items after it, so OnDBUpdate handlers must ask
// again.
void QxvCameraAlbum::MainThreadDBUpdate(std::int32_t n)
{
    AlbumLog(u"Trelin::Services::CameraAlbum::QxvCameraAlbum::MainThreadDBUpdate");
    m_module.LoadMediaList();
    OnDBUpdate.invoke(n);
}

Bstrlib::BString QxvCameraAlbum::GetImageFilePath(std::int32_t index)
{
    if (!InRange(index)) {
        ALBUM_ERROR_VALUE(index);
        return Bstrlib::BString(u"");
    }
    m_lastPath = Bstrlib::BString(m_module.Items()[static_cast<std::size_t>(index)].path);
    return m_lastPath;
}

std::int32_t QxvCameraAlbum::GetImageFileType(std::int32_t index) const
{
    if (!InRange(index)) {
        ALBUM_ERROR_VALUE(index);
        // The same number as KIND_NOT_LISTED.
        return -1;
    }
    return m_module.Items()[static_cast<std::size_t>(index)].kind;
}

std::int32_t QxvCameraAlbum::GetItemPropertyAsInt(std::int32_t property, std::int32_t index) const
{
    if ((property != 0 && property != 1) || !InRange(index)) {
        ALBUM_ERROR_VALUE(property);
        ALBUM_ERROR_VALUE(index);
        // A stored 0 answers the same, so the value alone does not tell a refused question from a
        // real one.
        return 0;
    }
    const MediaItem &item = m_module.Items()[static_cast<std::size_t>(index)];
    return property == 0 ? item.property0 : item.property1;
}

Bstrlib::BString QxvCameraAlbum::GetItemPropertyAsString(std::int32_t property, std::int32_t index) const
{
    if (property != 2 || !InRange(index)) {
        ALBUM_ERROR_VALUE(property);
        ALBUM_ERROR_VALUE(index);
        return Bstrlib::BString(u"");
    }
    return Bstrlib::BString(m_module.Items()[static_cast<std::size_t>(index)].property2);
}

Bstrlib::BString QxvCameraAlbum::GetImageFileStamp(std::int32_t index) const
{
    if (!InRange(index))
        return Bstrlib::BString(u"");
    const MediaItem &item = m_module.Items()[static_cast<std::size_t>(index)];
    // A size of 2048 and a modified value of 77 give "2048:77". Digits and the colon are ASCII, so
    // widening each char below keeps the text.
    const std::string stamp = std::to_string(item.size) + ":" + std::to_string(item.modified);
    return Bstrlib::BString(std::u16string(stamp.begin(), stamp.end()));
}

bool QxvCameraAlbum::IsItemPlayable(std::int32_t index) const
{
    return InRange(index) && m_module.Items()[static_cast<std::size_t>(index)].playable != 0;
}

bool QxvCameraAlbum::LoadInto(const std::vector<std::uint8_t> &bitmapFile)
{
    // LoadMemory works on a copy, so the caller's bytes stay as they were.
    std::vector<std::uint8_t> copy(bitmapFile);
    return m_image->LoadMemory(copy.data(), static_cast<unsigned long>(copy.size()));
}

// Each turn returns or removes one item, so the loop ends. With 5 items and index 3, a failing
// item 3 is removed and the old item 4 is tried at index 3; if that fails too, 3 items are left,
// index 3 is out of range and the image comes back without a picture. The count can thus shrink
// during a call, and OnDBUpdate is not fired here.
tavra::Image *QxvCameraAlbum::GetThumbnailImage(std::int32_t index)
{
    AlbumLog(u"%s(%d)", u"Trelin::Services::CameraAlbum::QxvCameraAlbum::GetThumbnailImage", static_cast<int>(index));
    m_image->Clear();
    for (;;) {
        if (!InRange(index)) {
            ALBUM_ERROR_VALUE(index);
            return m_image.get();
        }
        // A copy, as the path is still logged after RemoveItem has taken the item out of the list.
        const MediaItem item = m_module.Items()[static_cast<std::size_t>(index)];
        std::vector<std::uint8_t> file;
        if (item.kind == KIND_VIDEO) {
            if (m_module.GrabVideoThumbnail(item.path, file) && LoadInto(file)) {
                // A video's thumbnail reports this fixed size, a picture the source size the
                // module holds after the call just made. A failure leaves the earlier sizes
                // standing.
                m_actualWidth = 320;
                m_actualHeight = 240;
            } else {
                ALBUM_ERROR_PATH(item.path.c_str());
            }
        } else if (m_module.GetImageThumbnail(item.path, file) && LoadInto(file)) {
            m_actualWidth = m_module.SourceWidth();
            m_actualHeight = m_module.SourceHeight();
        } else {
            ALBUM_ERROR_PATH(item.path.c_str());
        }
        if (m_image->GetWidth() > 0 && m_image->GetHeight() > 0)
            return m_image.get();
        // This item cannot be shown: it leaves the list and the next one is tried.
        m_module.RemoveItem(static_cast<std::size_t>(index));
        ALBUM_ERROR_PATH(item.path.c_str());
    }
}

// Leaves the list and the actual size alone. When no thumbnail can be made, the cleared image is
// returned, not null.
tavra::Image *QxvCameraAlbum::GetVideoThumbnail(const Bstrlib::BString &path)
{
    m_image->Clear();
    std::vector<std::uint8_t> file;
    if (m_module.GrabVideoThumbnail(path.view(), file))
        LoadInto(file);
    return m_image.get();
}

// After a failure GetActualWidth and GetActualHeight still answer for an earlier load, so the
// image's own size is what tells success.
tavra::Image *QxvCameraAlbum::LoadImageFromFile(const Bstrlib::BString &path)
{
    m_image->Clear();
    std::vector<std::uint8_t> file;
    if (m_module.GetImageThumbnail(path.view(), file) && LoadInto(file)) {
        m_actualWidth = m_module.SourceWidth();
        m_actualHeight = m_module.SourceHeight();
    }
    return m_image.get();
}

AlbumWorker &QxvCameraAlbum::Worker()
{
    if (!m_worker) {
        // The album is reached only from the UI thread, through a post that its
        // destructor cancels after the worker has stopped delivering.
        const DispatcherHandle dispatcher = m_dispatcher;
        // The callback runs off the UI thread, so it uses these copies and reads no member of the
        // album there.
        const std::uint32_t id = m_dispatchId;
        m_worker = std::make_unique<AlbumWorker>(
            [this, dispatcher, id](AlbumWorker::Result &&result) {
                // Shared, so the posted call can be copied without copying the bitmap's bytes, and
                // Made still gets a result it may change.
                auto done = std::make_shared<AlbumWorker::Result>(std::move(result));
                dispatcher.Post(id, [this, done] { Made(*done); });
            },
            m_make);
    }
    return *m_worker;
}

bool QxvCameraAlbum::RequestThumbnail(std::int32_t index)
{
    if (!InRange(index) || !m_dispatcher.IsAlive()) {
        ALBUM_ERROR_VALUE(index);
        return false;
    }
    const MediaItem &item = m_module.Items()[static_cast<std::size_t>(index)];
    AlbumWorker::Job job;
    job.index = index;
    // Kept beside the index so that Made can notice when the index has come to name another item.
    job.path = item.path;
    job.video = item.kind == KIND_VIDEO;
    if (!m_batchOpen) {
        // Closed by the next turn of the UI thread: what a scroll brings on screen
        // in one frame is one batch, made before every earlier one.
        m_batchOpen = true;
        ++m_batch;
        m_dispatcher.Post(m_dispatchId, [this] { m_batchOpen = false; });
    }
    // Three tiles asked in one turn share batch 1; the first one asked after the posted call has
    // run opens batch 2.
    job.batch = m_batch;
    Worker().Add(std::move(job));
    return true;
}

bool QxvCameraAlbum::RequestPicture(const Bstrlib::BString &path, std::int32_t width, std::int32_t height)
{
    if (path.length() == 0 || width <= 0 || height <= 0 || !m_dispatcher.IsAlive()) {
        ALBUM_ERROR_PATH(static_cast<const char16_t *>(path));
        return false;
    }
    AlbumWorker::Job job;
    job.picture = true;
    // The job owns its path, as the worker may need it after the caller's string has gone.
    job.path = std::u16string(path.view());
    job.boxWidth = width;
    job.boxHeight = height;
    Worker().Add(std::move(job));
    return true;
}

bool QxvCameraAlbum::RequestVideoFrame(const Bstrlib::BString &path, std::int32_t width, std::int32_t height,
                                       std::int32_t frame)
{
    if (path.length() == 0 || width <= 0 || height <= 0 || frame < 0 || !m_dispatcher.IsAlive()) {
        ALBUM_ERROR_PATH(static_cast<const char16_t *>(path));
        return false;
    }
    AlbumWorker::Job job;
    // Both flags together mean a played frame. In Made, picture alone leads to OnPictureReady,
    // video alone is a video's thumbnail, and both lead to OnVideoFrameReady.
    job.picture = true;
    job.video = true;
    job.frame = frame;
    job.path = std::u16string(path.view());
    job.boxWidth = width;
    job.boxHeight = height;
    Worker().Add(std::move(job));
    return true;
}

void QxvCameraAlbum::CancelRequests()
{
    // Tests the member instead of calling Worker, which would create a worker just to clear it. A
    // result already posted to the UI thread is still announced.
    if (m_worker)
        m_worker->Clear();
}

void QxvCameraAlbum::CancelThumbnails()
{
    if (m_worker)
        m_worker->Clear(true);
}

void QxvCameraAlbum::Made(AlbumWorker::Result &result)
{
    const AlbumWorker::Job &job = result.job;
    // If a reload moved "a.jpg" from index 4 to 5, its result for index 4 is dropped here, before
    // the image is touched. A picture or a played frame belongs to no index and skips the test.
    if (!job.picture && (!InRange(job.index) || m_module.Items()[static_cast<std::size_t>(job.index)].path != job.path))
        return;
    m_image->Clear();
    const bool shown = result.made && LoadInto(result.bitmapFile) && m_image->GetWidth() > 0 && m_image->GetHeight() > 0;
    const bool played = job.picture && job.video;
    if (shown) {
        // Played frames report their source size, unlike a video's thumbnail. The frame duration
        // changes only when a played frame is shown.
        m_actualWidth = job.video && !played ? 320 : result.sourceWidth;
        m_actualHeight = job.video && !played ? 240 : result.sourceHeight;
        m_frameDuration = played ? result.durationMs : m_frameDuration;
    } else {
        m_image->Clear();
        // The end of a video played is no error.
        if (!played || job.frame == 0)
            ALBUM_ERROR_PATH(job.path.c_str());
    }
    // Frame and picture events carry the outcome, but a thumbnail's carries just the index, so its
    // handler has to look at the image's size. Handlers must use the image during the event, as
    // the next result replaces it.
    if (played)
        OnVideoFrameReady.invoke(shown ? job.frame : -1);
    else if (job.picture)
        OnPictureReady.invoke(shown ? 1 : 0);
    else
        OnThumbnailReady.invoke(job.index);
}

void QxvCameraAlbum::CreateProcess(const Bstrlib::BString &program, const Bstrlib::BString &commandLine)
{
    AlbumLog(u"%s(%s,%s)", u"Trelin::Services::CameraAlbum::QxvCameraAlbum::CreateProcessW",
             static_cast<const char16_t *>(program), static_cast<const char16_t *>(commandLine));
    platform::process::StartProgram(program.view(), commandLine.view());
}

std::int32_t QxvCameraAlbum::GetRandom(std::int32_t low, std::int32_t high)
{
    if (high < low)
        throw std::invalid_argument("QxvCameraAlbum::GetRandom high is below low");
    // One generator serves every album in the process, seeded by the first call that gets here.
    static std::minstd_rand generator(platform::clock::TickCount());
    generator();
    const std::uint32_t value = static_cast<std::uint32_t>(generator());
    // Both ends are included: low 3 and high 8 give a span of 6, and a value of 20 then gives 3 +
    // 2 = 5. The 64-bit difference cannot overflow. The full 32-bit range makes the span wrap to
    // 0, which is tested below because a remainder by 0 is undefined.
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(high) - low + 1);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(low) + (span == 0 ? value : value % span));
}

std::uint32_t QxvCameraAlbum::GetTickCount() const { return platform::clock::TickCount(); }
void QxvCameraAlbum::StartTickCount() { m_startTick = platform::clock::TickCount(); }
// Unsigned subtraction stays right across one wrap of the counter: a start of 4294967290 and a
// count of 10 now give 16. Before StartTickCount the start is 0, so this is the count itself.
std::uint32_t QxvCameraAlbum::TickCountDelta() const { return platform::clock::TickCount() - m_startTick; }

} // namespace Trelin::Services::CameraAlbum
