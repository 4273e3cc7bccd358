#pragma once
// Turns file icons into engine images on a worker thread of its own, keeps the
// images in a cache by path (at most 50, idle ones dropped after two minutes) and
// delivers each request on the UI thread. The worker sleeps without a time-out
// while the cache is empty, and wakes once a minute to drop idle icons otherwise.
//
// Deliveries are posted under the loader's own dispatch id; its destructor stops
// the worker first, then cancels what is still queued (the requests' references
// go with the dropped posts).
#include "foundation/BString.h"
#include "platform/gdi/BitmapSection.h"
#include "platform/gdi/Icon.h"
#include "services/launcher/AsyncIconLoader.h"

#include <boost/intrusive_ptr.hpp>

#include <chrono>
#include <condition_variable>
#include <stop_token>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace Qxv::Services::Launcher {

class IconLoader {
public:
    static constexpr std::size_t kMaxCacheEntries = 50;
    static constexpr std::uint32_t kIdleMilliseconds = 120000;
    static constexpr std::chrono::milliseconds kDefaultWake{60000};

    // The loader of the service registry in force, made on first use.
    static IconLoader &Instance();

    // wake: how long the worker sleeps while the cache holds icons.
    explicit IconLoader(std::chrono::milliseconds wake = kDefaultWake);
    ~IconLoader();
    IconLoader(const IconLoader &) = delete;
    IconLoader &operator=(const IconLoader &) = delete;

    // Any thread: queues a request, holding one reference on the requester.
    bool Request(AsyncIconLoader *requester, const Bstrlib::BString &path);

    std::size_t CacheSize() const;
    bool IsCached(const Bstrlib::BString &path) const;
    // How many times the worker has woken to drop idle icons; waits (up to the
    // timeout) until it has woken more than `seen` times. For tests.
    std::size_t WaitForIdlePasses(std::size_t seen, std::chrono::milliseconds timeout) const;

private:
    struct IconRequest {
        boost::intrusive_ptr<AsyncIconLoader> requester;
        Bstrlib::BString path;
        lodrin::SwigScriptObject scriptObject;
    };
    struct IconCacheEntry {
        std::uint32_t lastUse = 0;
        ImagePtr image;
    };

    void Run(std::stop_token stop);
    void Serve(IconRequest request);
    void DropIdle();
    void EvictOldest();
    ImagePtr MakeIconImage(const platform::gdi::Icon *icon, int width, int height);
    // UI thread.
    static void OnIconLoaded(boost::intrusive_ptr<AsyncIconLoader> requester, lodrin::SwigScriptObject scriptObject);

    const std::chrono::milliseconds m_wake;
    const std::uint32_t m_dispatchId;

    mutable std::mutex m_lock;
    std::condition_variable_any m_work;
    std::deque<IconRequest> m_requests;
    std::size_t m_idlePasses = 0;
    mutable std::condition_variable m_idlePassed;

    // The worker's alone.
    std::map<Bstrlib::BString, IconCacheEntry> m_cache;
    std::unique_ptr<platform::gdi::BitmapSection> m_mask;
    std::unique_ptr<platform::gdi::BitmapSection> m_colour;
    mutable std::mutex m_cacheLock; // only so that tests can look at the cache
    std::jthread m_worker;
};

} // namespace Qxv::Services::Launcher
