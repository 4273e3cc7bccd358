#pragma once
// The album's decoding thread: thumbnails and pictures are made here, one at a
// time in the order asked (a picture ahead of every thumbnail), so a large or
// slow photo never holds the UI thread. Each result goes to the deliver function,
// called on this thread (the album posts it on to the UI thread). The thread
// starts with the first job. A worker that goes requests its thread's stop and lets
// it finish the job in hand alone: nothing waits for it, nothing it made is
// delivered, and the thread owns a share of all it touches (jobs, deliver
// function, video maker) until it ends.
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
        bool picture = false;     // a whole picture in a box, else an item's thumbnail
        std::int32_t index = -1;  // the item, for a thumbnail
        std::u16string path;
        bool video = false;
        int boxWidth = 0, boxHeight = 0;
    };
    struct Result {
        Job job;
        bool made = false;
        std::vector<std::uint8_t> bitmapFile;
        int sourceWidth = 0, sourceHeight = 0;
    };
    // Called with the worker's lock held: it must only hand the result on.
    using Deliver = std::function<void(Result &&)>;

    explicit AlbumWorker(Deliver deliver);
    ~AlbumWorker();
    AlbumWorker(const AlbumWorker &) = delete;
    AlbumWorker &operator=(const AlbumWorker &) = delete;

    // A picture replaces any picture still waiting and goes ahead of the thumbnails.
    void Add(Job job);
    // Drops what waits (not the job in hand).
    void Clear();
    std::size_t Waiting() const;

    // The making of one job, on any thread.
    static void Make(CQxvVideoThumnail &video, Result &result);

private:
    struct Shared {
        std::mutex lock;
        std::condition_variable_any wake;
        std::deque<Job> jobs;
        Deliver deliver;
        CQxvVideoThumnail video;
    };
    static void Loop(std::stop_token stop, std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    std::jthread m_thread;
};

} // namespace Trelin::Services::CameraAlbum
