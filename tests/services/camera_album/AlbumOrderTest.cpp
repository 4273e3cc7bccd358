// The order in which the album's thread makes what is asked while it is busy:
// a picture a person opened first, then the thumbnails of the batch asked last
// (the tiles that have just come on screen) before older ones, each batch in the
// order asked; a thumbnail asked again moves up instead of being made twice. The
// thread's first job is held at a gate while the rest are asked.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "AlbumFolderTest.h"
#include "services/camera_album/AlbumWorker.h"
#include "services/camera_album/QxvCameraAlbum.h"

namespace {

using namespace Trelin::Services::CameraAlbum;

// "t3" for item 3's thumbnail, "p:name" for a picture.
std::string Label(const AlbumWorker::Job &job)
{
    return job.picture ? "p:" + std::string(job.path.begin(), job.path.end()) : "t" + std::to_string(job.index);
}

// Holds the first job it is given until Open; records every job as it is made.
class Gate {
public:
    void Make(AlbumWorker::Result &result)
    {
        std::unique_lock lock(m_lock);
        m_made.push_back(Label(result.job));
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open || m_made.size() > 1; });
    }
    bool WaitHeld()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return !m_made.empty(); });
    }
    void Open()
    {
        std::lock_guard lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    bool WaitMade(std::size_t count)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_made.size() >= count; });
    }
    std::vector<std::string> Made()
    {
        std::lock_guard lock(m_lock);
        return m_made;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_made;
    bool m_open = false;
};

AlbumWorker::Job Thumbnail(int index, std::uint32_t batch)
{
    AlbumWorker::Job job;
    job.index = index;
    job.path = u"p" + std::u16string(1, static_cast<char16_t>(u'0' + index)) + u".jpg";
    job.batch = batch;
    return job;
}

AlbumWorker::Job Picture(const char16_t *name)
{
    AlbumWorker::Job job;
    job.picture = true;
    job.path = name;
    job.boxWidth = 480;
    job.boxHeight = 450;
    return job;
}

struct OrderCase {
    const char *what;
    std::vector<AlbumWorker::Job> asked; // while the first job (t0) is held
    std::vector<std::string> made;       // after t0
};

TEST(AlbumOrderTest, WhatIsOpenedComesFirstThenTheThumbnailsAskedLast)
{
    const OrderCase cases[] = {
        {"a picture goes ahead of thumbnails asked before it",
         {Thumbnail(1, 1), Thumbnail(2, 1), Picture(u"a")},
         {"p:a", "t1", "t2"}},
        {"the newest batch first, each in the order asked",
         {Thumbnail(1, 1), Thumbnail(2, 1), Thumbnail(5, 2), Thumbnail(6, 2), Thumbnail(3, 1)},
         {"t5", "t6", "t1", "t2", "t3"}},
        {"a thumbnail asked again moves up to its new batch and is made once",
         {Thumbnail(1, 1), Thumbnail(2, 1), Thumbnail(3, 1), Thumbnail(2, 2)},
         {"t2", "t1", "t3"}},
        {"a picture opened later replaces one still waiting",
         {Picture(u"a"), Thumbnail(1, 1), Picture(u"b"), Thumbnail(4, 2)},
         {"p:b", "t4", "t1"}},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.what);
        Gate gate;
        std::mutex lock;
        std::vector<std::string> delivered;
        AlbumWorker worker(
            [&](AlbumWorker::Result &&result) {
                std::lock_guard hold(lock);
                delivered.push_back(Label(result.job));
            },
            [&gate](AlbumWorker::Result &result) { gate.Make(result); });
        worker.Add(Thumbnail(0, 0));
        ASSERT_TRUE(gate.WaitHeld());
        for (const AlbumWorker::Job &job : c.asked)
            worker.Add(job);
        EXPECT_EQ(c.made.size(), worker.Waiting());
        gate.Open();
        ASSERT_TRUE(gate.WaitMade(1 + c.made.size()));
        std::vector<std::string> expected{"t0"};
        expected.insert(expected.end(), c.made.begin(), c.made.end());
        EXPECT_EQ(expected, gate.Made());
    }
}

// Through the album: the thumbnails asked in one turn of the UI thread are one
// batch, and the batch asked in a later turn is announced first.
class AlbumBatchTest : public albumtest::AlbumFolderTest {};

TEST_F(AlbumBatchTest, TheTilesAskedInTheLatestTurnAreMadeFirst)
{
    Gate gate;
    QxvCameraAlbum album(&ui.Get(), [&gate](AlbumWorker::Result &result) { gate.Make(result); });
    ASSERT_TRUE(album.Init(0));
    ASSERT_EQ(6, album.GetImageCount());
    std::vector<std::int32_t> announced;
    struct Recorder {
        std::vector<std::int32_t> *seen;
        void Run(std::int32_t index) { seen->push_back(index); }
    } recorder{&announced};
    album.OnThumbnailReady.Connect(&recorder, &Recorder::Run);

    ASSERT_TRUE(album.RequestThumbnail(0));
    ASSERT_TRUE(gate.WaitHeld());
    ASSERT_TRUE(album.RequestThumbnail(1));
    ASSERT_TRUE(album.RequestThumbnail(2));
    // The frame ends: the next tiles are a scroll later.
    ui.Get().ProcessAll();
    ASSERT_TRUE(album.RequestThumbnail(4));
    ASSERT_TRUE(album.RequestThumbnail(5));
    gate.Open();
    ASSERT_TRUE(ui.RunUntil([&] { return announced.size() == 5; }));
    EXPECT_EQ((std::vector<std::int32_t>{0, 4, 5, 1, 2}), announced);
}

} // namespace
