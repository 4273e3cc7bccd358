#pragma once
// The album's decoding thread: thumbnails and pictures are made here, one at a
// time, so a large or slow photo never holds the UI thread. What a person asked
// to see large goes first; then thumbnails, the most recently asked batch first
// (what has just come on screen), each batch in the order asked, so thumbnails of
// items scrolled away fall back behind those on screen. Each result goes to the
// deliver function, called on this thread (the album posts it on to the UI
// thread). The thread starts with the first job. A worker that goes requests its
// thread's stop and lets it finish the job in hand alone: nothing waits for it,
// nothing it made is delivered, and the thread owns a share of all it touches
// (jobs, deliver and make functions) until it ends.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "services/camera_album/CQxvVideoThumnail.h"

namespace Trelin::Services::CameraAlbum {

class AlbumWorker {
public:
    struct Job {
        // What a person opened: a whole picture in a box (or, with video, the
        // frame of a video played in the box); else an item's thumbnail.
        bool picture = false;
        std::int32_t index = -1;  // the item, for a thumbnail
        std::u16string path;
        bool video = false;
        std::int32_t frame = -1; // the frame of a video played, from 0
        int boxWidth = 0, boxHeight = 0;
        // Thumbnails of a higher batch are made before those of a lower one.
        std::uint32_t batch = 0;
    };
    struct Result {
        Job job;
        bool made = false;
        std::vector<std::uint8_t> bitmapFile;
        int sourceWidth = 0, sourceHeight = 0;
        int durationMs = 0; // how long a video's frame stays
    };
    // Called with the worker's lock held: it must only hand the result on.
    using Deliver = std::function<void(Result &&)>;
    // Makes one job into its result, on the worker's thread.
    using Maker = std::function<void(Result &)>;

    // By default the album's own making (Make, with a video component of its own,
    // and the video played kept open from one frame to the next).
    explicit AlbumWorker(Deliver deliver, Maker make = nullptr);
    ~AlbumWorker();
    AlbumWorker(const AlbumWorker &) = delete;
    AlbumWorker &operator=(const AlbumWorker &) = delete;

    // A picture replaces any picture still waiting and goes ahead of the thumbnails.
    // A thumbnail goes behind those of its batch and ahead of older batches; one
    // asked again is moved there rather than made twice.
    void Add(Job job);
    // Drops what waits (not the job in hand); with thumbnailsOnly, what was opened stays.
    void Clear(bool thumbnailsOnly = false);
    std::size_t Waiting() const;

    // The making of one thumbnail or picture, on any thread.
    static void Make(CQxvVideoThumnail &video, Result &result);

private:
    struct Making;
    struct Shared {
        std::mutex lock;
        std::condition_variable_any wake;
        std::deque<Job> jobs;
        Deliver deliver;
        Maker make;
    };
    static void Loop(std::stop_token stop, std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    std::jthread m_thread;
};

} // namespace Trelin::Services::CameraAlbum
