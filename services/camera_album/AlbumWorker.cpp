#include "services/camera_album/AlbumWorker.h"

#include <algorithm>
#include <utility>

namespace Trelin::Services::CameraAlbum {

AlbumWorker::AlbumWorker(Make make, Deliver deliver) : m_make(std::move(make)), m_deliver(std::move(deliver)) {}

AlbumWorker::~AlbumWorker()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void AlbumWorker::Add(Job job)
{
    {
        std::lock_guard lock(m_lock);
        if (job.picture) {
            std::erase_if(m_jobs, [](const Job &waiting) { return waiting.picture; });
            m_jobs.push_front(std::move(job));
        } else {
            m_jobs.push_back(std::move(job));
        }
        if (!m_thread.joinable())
            m_thread = std::thread(&AlbumWorker::Loop, this);
    }
    m_wake.notify_one();
}

void AlbumWorker::Clear()
{
    std::lock_guard lock(m_lock);
    m_jobs.clear();
}

std::size_t AlbumWorker::Waiting() const
{
    std::lock_guard lock(m_lock);
    return m_jobs.size();
}

void AlbumWorker::Loop()
{
    for (;;) {
        Result result;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            result.job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        m_make(result);
        {
            std::lock_guard lock(m_lock);
            if (m_stop)
                return;
        }
        m_deliver(std::move(result));
    }
}

} // namespace Trelin::Services::CameraAlbum
