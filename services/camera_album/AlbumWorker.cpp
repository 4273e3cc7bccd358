#include "services/camera_album/AlbumWorker.h"

#include <algorithm>
#include <utility>

#include "caps/AlbumLog.h"
#include "platform/imagingkit/VideoClip.h"
#include "services/camera_album/CQxvAlbumModule.h"

namespace Trelin::Services::CameraAlbum {

namespace {

// A hostile request may name any frame: no more are passed over to reach one.
constexpr std::int32_t kMaxFrame = 1 << 20;

} // namespace

// What the album's own making keeps between jobs: the video component, and the
// video being played, open after the frame last taken.
struct AlbumWorker::Making {
    CQxvVideoThumnail video;
    std::unique_ptr<platform::imagingkit::VideoClip> clip;
    std::u16string clipPath;
    std::int32_t clipNext = 0;

    void Run(Result &result)
    {
        const Job &job = result.job;
        if (!(job.picture && job.video)) {
            Make(video, result);
            return;
        }
        // A frame further on than the next is reached by passing over those between;
        // an earlier one by playing again from the start.
        if (!clip || clipPath != job.path || job.frame < clipNext) {
            std::string why;
            clip = platform::imagingkit::VideoClip::Open(job.path, &why);
            clipPath = job.path;
            clipNext = 0;
            if (!clip)
                AlbumLog(u"%s is refused: %hs", job.path.c_str(), why.c_str());
        }
        platform::imagingkit::VideoFrame frame;
        int durationMs = 0;
        while (clip && clipNext < job.frame && job.frame <= kMaxFrame) {
            if (!clip->Next(1, 1, frame, durationMs))
                clip.reset();
            ++clipNext;
        }
        result.made = clip && job.frame == clipNext &&
                      CQxvAlbumModule::MakeVideoFrame(*clip, job.boxWidth, job.boxHeight, result.bitmapFile,
                                                      result.sourceWidth, result.sourceHeight, result.durationMs);
        if (result.made) {
            ++clipNext;
            return;
        }
        if (clip && !clip->Refusal().empty())
            AlbumLog(u"%s is refused: %hs", job.path.c_str(), clip->Refusal().c_str());
        clip.reset();
    }
};

AlbumWorker::AlbumWorker(Deliver deliver, Maker make) : m_shared(std::make_shared<Shared>())
{
    m_shared->deliver = std::move(deliver);
    if (!make) {
        auto making = std::make_shared<Making>();
        make = [making](Result &result) {
            making->Run(result);
        };
    }
    m_shared->make = std::move(make);
}

AlbumWorker::~AlbumWorker()
{
    {
        // Under the lock, so a result made meanwhile is either delivered before
        // (and its owner cancels the post) or sees the stop and is dropped.
        std::lock_guard lock(m_shared->lock);
        m_shared->jobs.clear();
        m_thread.request_stop();
    }
    // A decode in hand cannot be interrupted and may take a while: rather than hold
    // the UI thread, the thread ends alone, holding its share of what it uses.
    if (m_thread.joinable())
        m_thread.detach();
}

void AlbumWorker::Add(Job job)
{
    {
        std::lock_guard lock(m_shared->lock);
        std::deque<Job> &jobs = m_shared->jobs;
        if (job.picture) {
            std::erase_if(jobs, [](const Job &waiting) { return waiting.picture; });
            jobs.push_front(std::move(job));
        } else {
            std::erase_if(jobs, [&job](const Job &waiting) {
                return !waiting.picture && waiting.index == job.index && waiting.path == job.path;
            });
            const auto place = std::find_if(jobs.begin(), jobs.end(), [&job](const Job &waiting) {
                return !waiting.picture && waiting.batch < job.batch;
            });
            jobs.insert(place, std::move(job));
        }
    }
    if (!m_thread.joinable())
        m_thread = std::jthread(&AlbumWorker::Loop, m_shared);
    m_shared->wake.notify_one();
}

void AlbumWorker::Clear(bool thumbnailsOnly)
{
    std::lock_guard lock(m_shared->lock);
    std::erase_if(m_shared->jobs, [thumbnailsOnly](const Job &waiting) { return !thumbnailsOnly || !waiting.picture; });
}

std::size_t AlbumWorker::Waiting() const
{
    std::lock_guard lock(m_shared->lock);
    return m_shared->jobs.size();
}

void AlbumWorker::Make(CQxvVideoThumnail &video, Result &result)
{
    const Job &job = result.job;
    if (job.picture)
        result.made = CQxvAlbumModule::MakeUprightPicture(job.path, job.boxWidth, job.boxHeight, result.bitmapFile,
                                                          result.sourceWidth, result.sourceHeight);
    else if (job.video)
        result.made = CQxvAlbumModule::MakeVideoThumbnail(video, job.path, result.bitmapFile, result.sourceWidth,
                                                          result.sourceHeight);
    else
        result.made = CQxvAlbumModule::MakeImageThumbnail(job.path, result.bitmapFile, result.sourceWidth,
                                                          result.sourceHeight);
}

void AlbumWorker::Loop(std::stop_token stop, std::shared_ptr<Shared> shared)
{
    for (;;) {
        Result result;
        {
            std::unique_lock lock(shared->lock);
            shared->wake.wait(lock, stop, [&] { return !shared->jobs.empty(); });
            if (stop.stop_requested())
                return;
            result.job = std::move(shared->jobs.front());
            shared->jobs.pop_front();
        }
        shared->make(result);
        // Under the lock: a worker going away meanwhile either sees this delivered
        // (and its owner cancels it) or stops it here.
        std::lock_guard lock(shared->lock);
        if (stop.stop_requested())
            return;
        shared->deliver(std::move(result));
    }
}

} // namespace Trelin::Services::CameraAlbum
