/*
 * Serves icon requests one at a time on a worker thread and hands the results back through the
 * dispatcher. Request queues under m_lock and wakes Run, which passes each request to Serve; Serve
 * takes the image from the cache or builds it from the shell's icon, trims the cache and posts
 * OnIconLoaded. m_lock guards the queue and the idle count, m_cacheLock the cache. Where both are
 * held, m_lock is taken first, so new code must keep that order.
 */
#include "services/launcher/IconLoader.h"

#include "services/common/ServiceRegistry.h"

#include "foundation/CThreadDispatcher.h"
#include "platform/clock/Clock.h"
#include "platform/gdi/DrawIcon.h"
#include "platform/process/ThreadPriority.h"
#include "platform/shell/FileInfo.h"
#include "services/launcher/IconToImage.h"

namespace Qxv::Services::Launcher {
namespace {

// Gives 0 when there is no dispatcher.
std::uint32_t NewDispatchId()
{
    CThreadDispatcher *dispatcher = CThreadDispatcher::Find();
    return dispatcher ? dispatcher->NewDispatchId() : 0;
}

} // namespace

IconLoader &IconLoader::Instance()
{
    return Trelin::Services::ServiceRegistry::Current().Get<IconLoader>([] { return std::make_unique<IconLoader>(); });
}

IconLoader::IconLoader(std::chrono::milliseconds wake) : m_wake(wake), m_dispatchId(NewDispatchId())
{
    // Started in the body, when every member the worker uses has been constructed.
    m_worker = std::jthread([this](std::stop_token stop) { Run(stop); });
}

IconLoader::~IconLoader()
{
    if (m_worker.joinable()) {
        m_worker.request_stop();
        // Joined before the cancel below: a worker still running could post a delivery after
        // CancelAll and leave it queued.
        m_worker.join();
    }
    if (CThreadDispatcher *dispatcher = CThreadDispatcher::Find())
        dispatcher->CancelAll(m_dispatchId);
}

bool IconLoader::Request(AsyncIconLoader *requester, const Bstrlib::BString &path)
{
    // The script object is made here on the caller's thread, and the reference taken keeps the
    // requester alive while it is queued.
    IconRequest request{boost::intrusive_ptr<AsyncIconLoader>(requester), path, requester->CreateScriptObject()};
    {
        std::lock_guard lock(m_lock);
        m_requests.push_back(std::move(request));
    }
    m_work.notify_one();
    return true;
}

std::size_t IconLoader::CacheSize() const
{
    std::lock_guard lock(m_cacheLock);
    return m_cache.size();
}

bool IconLoader::IsCached(const Bstrlib::BString &path) const
{
    std::lock_guard lock(m_cacheLock);
    return m_cache.count(path) != 0;
}

std::size_t IconLoader::WaitForIdlePasses(std::size_t seen, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_lock);
    // The wait releases m_lock, so the worker can go on counting. After a time-out the returned
    // count may still equal seen.
    m_idlePassed.wait_for(lock, timeout, [&] { return m_idlePasses > seen; });
    return m_idlePasses;
}

void IconLoader::Run(std::stop_token stop)
{
    platform::process::SetCurrentThreadPriority(Trelin::IO::TaskPriority::AboveNormal);
    std::unique_lock lock(m_lock);
    // The stop request is tested before the queue, so requests still waiting at shutdown are not
    // served.
    while (!stop.stop_requested()) {
        if (!m_requests.empty()) {
            IconRequest request = std::move(m_requests.front());
            m_requests.pop_front();
            // Serve runs without m_lock, so that Request does not block while an icon is fetched.
            lock.unlock();
            Serve(std::move(request));
            lock.lock();
            continue;
        }
        bool cached;
        {
            std::lock_guard cacheLock(m_cacheLock);
            // The answer stays valid during the wait, since only this thread changes the cache.
            cached = !m_cache.empty();
        }
        // The waits also end on the stop request (the token wakes them).
        auto ready = [this] { return !m_requests.empty(); };
        if (cached) {
            // A false result means a time-out or a stop; only the time-out is an idle pass.
            if (!m_work.wait_for(lock, stop, m_wake, ready) && !stop.stop_requested()) {
                lock.unlock();
                DropIdle();
                lock.lock();
                // Counted with m_lock held again, because WaitForIdlePasses reads the count under
                // it.
                ++m_idlePasses;
                m_idlePassed.notify_all();
            }
        } else {
            m_work.wait(lock, stop, ready);
        }
    }
    lock.unlock();
    std::lock_guard cacheLock(m_cacheLock);
    m_cache.clear();
}

void IconLoader::Serve(IconRequest request)
{
    const std::uint32_t now = platform::clock::TickCount();
    {
        std::lock_guard cacheLock(m_cacheLock);
        auto found = m_cache.find(request.path);
        if (found != m_cache.end()) {
            request.requester->m_image = found->second.image;
            found->second.lastUse = now;
        }
    }
    // IsCached takes m_cacheLock itself, so the block above must have released it first or the
    // worker would deadlock.
    if (!IsCached(request.path)) {
        platform::shell::FileInfo info;
        if (platform::shell::GetFileInfo(request.path.view(), platform::shell::SHGFI_ICON, info)) {
            ImagePtr image = MakeIconImage(info.icon.get(), platform::gdi::GetSystemMetrics(platform::gdi::SM_CXICON),
                                           platform::gdi::GetSystemMetrics(platform::gdi::SM_CYICON));
            info.icon.reset();
            request.requester->m_image = image;
            std::lock_guard cacheLock(m_cacheLock);
            // A null image from MakeIconImage is stored too, so the path is not tried again while
            // its entry lasts.
            m_cache[request.path] = IconCacheEntry{now, image};
        }
    }
    // Before the delivery, so that whoever hears of it finds the cache within its bound.
    EvictOldest();
    if (CThreadDispatcher *dispatcher = CThreadDispatcher::Find()) {
        // The reference is moved, not copied, into the post; OnIconLoaded relies on the request
        // holding just one.
        dispatcher->Post(m_dispatchId, [requester = std::move(request.requester), object = request.scriptObject]() mutable {
            OnIconLoaded(std::move(requester), object);
        });
    }
}

void IconLoader::DropIdle()
{
    const std::uint32_t now = platform::clock::TickCount();
    std::lock_guard cacheLock(m_cacheLock);
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // Unsigned subtraction survives the tick counter's wrap: last use 4294967000 and now
        // 200000 give 200296, which is over the limit. An age of exactly 120000 is kept.
        if (std::uint32_t(now - it->second.lastUse) > kIdleMilliseconds)
            it = m_cache.erase(it);
        else
            ++it;
    }
}

void IconLoader::EvictOldest()
{
    std::lock_guard cacheLock(m_cacheLock);
    // Serve adds at most one entry before each call, so a cache of 51 goes back to 50 by losing
    // the entry with the smallest lastUse.
    while (m_cache.size() > kMaxCacheEntries) {
        auto oldest = m_cache.begin();
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        }
        m_cache.erase(oldest);
    }
}

// Draws the icon twice, as mask and as colours, and merges the two into alpha. The two sections
// are kept between calls and made anew only when the size changes; if either cannot be made, both
// are dropped so that the next call tries again.
ImagePtr IconLoader::MakeIconImage(const platform::gdi::Icon *icon, int width, int height)
{
    using platform::gdi::BitmapSection;
    if (!m_mask || !m_colour || m_mask->Width() != width || m_mask->Height() != height) {
        m_mask = BitmapSection::Create(width, height);
        m_colour = BitmapSection::Create(width, height);
        if (!m_mask || !m_colour) {
            m_mask.reset();
            m_colour.reset();
            return nullptr;
        }
    }
    // The sections still hold the previous icon, whose pixels could otherwise show through.
    m_mask->Clear();
    platform::gdi::DrawIconEx(*m_mask, 0, 0, icon, width, height, platform::gdi::DI_MASK);
    m_colour->Clear();
    platform::gdi::DrawIconEx(*m_colour, 0, 0, icon, width, height, platform::gdi::DI_NORMAL);
    ApplyMaskAlpha(*m_mask, *m_colour);
    ImagePtr image(new tavra::Image);
    if (!image->LoadMemory(reinterpret_cast<unsigned char *>(m_colour->Bits()), width, height, 32))
        return nullptr;
    return image;
}

// With the post's reference moved in, a count of 1 means this parameter is the last holder. Any
// other holder makes it at least 2, and OnComplete is raised.
void IconLoader::OnIconLoaded(boost::intrusive_ptr<AsyncIconLoader> requester, lodrin::SwigScriptObject scriptObject)
{
    // Nobody but the request holds it any more: its script value was collected.
    if (requester->GetRefCount() == 1)
        return;
    const bool hasImage = requester->GetImage() != nullptr;
    requester->OnComplete.invoke(scriptObject, hasImage);
}

} // namespace Qxv::Services::Launcher
