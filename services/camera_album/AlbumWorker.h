#pragma once
// The album's decoding thread: thumbnails and pictures are made here, one at a
// time in the order asked (a picture ahead of every thumbnail), so a large or
// slow photo never holds the UI thread. Each result goes to the deliver function
// on this thread; the album posts it on to the UI thread. The thread starts with
// the first job and ends with the worker, after the job in hand.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    using Make = std::function<void(Result &)>;
    using Deliver = std::function<void(Result &&)>;

    AlbumWorker(Make make, Deliver deliver);
    ~AlbumWorker();
    AlbumWorker(const AlbumWorker &) = delete;
    AlbumWorker &operator=(const AlbumWorker &) = delete;

    // A picture replaces any picture still waiting and goes ahead of the thumbnails.
    void Add(Job job);
    // Drops what waits (not the job in hand).
    void Clear();
    std::size_t Waiting() const;

private:
    void Loop();

    Make m_make;
    Deliver m_deliver;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace Trelin::Services::CameraAlbum
