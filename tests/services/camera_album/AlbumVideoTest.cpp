// A video played in the album: its frames made one at a time off the UI thread,
// fitted into the view's box and announced with how long each stays, the end
// announced as no frame; a frame further on or back reached from where the video
// stands; files that are no video, or a FIFO named like one, refused at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AlbumFiles.h"
#include "platform/imagingkit/VideoClip.h"
#include "services/camera_album/QxvCameraAlbum.h"
#include "tests/support/DeviceTestEnvironment.h"

namespace {

using namespace Trelin::Services::CameraAlbum;

constexpr char16_t kClip[] = u"\\My Documents\\My Pictures\\Clip.avi";

struct FrameSeen {
    std::int32_t frame;
    int width, height, durationMs;
};

class AlbumVideoTest : public ::testing::Test {
protected:
    AlbumVideoTest() : album(ui.Get().GetHandle()) { album.OnVideoFrameReady.Connect(this, &AlbumVideoTest::Seen); }
    void Seen(std::int32_t frame)
    {
        seen.push_back({frame, album.GetAlbumImage()->GetWidth(), album.GetAlbumImage()->GetHeight(),
                        album.GetVideoFrameDuration()});
    }
    // The frame asked for, as announced.
    FrameSeen Play(const std::u16string &path, std::int32_t frame)
    {
        const std::size_t before = seen.size();
        EXPECT_TRUE(album.RequestVideoFrame(Bstrlib::BString(path), 480, 450, frame));
        if (!ui.RunUntil([&] { return seen.size() > before; }))
            return {-2, 0, 0, 0};
        return seen.back();
    }

    ContentDeviceRoot root;
    TestUiDispatcher ui;
    QxvCameraAlbum album;
    std::vector<FrameSeen> seen;
};

TEST_F(AlbumVideoTest, TheBundledClipPlaysFrameAfterFrameToItsEnd)
{
    // Twelve frames of 160 x 120 at six a second.
    for (std::int32_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        const FrameSeen frame = Play(kClip, n);
        EXPECT_EQ(n, frame.frame);
        EXPECT_EQ(480, frame.width);
        EXPECT_EQ(360, frame.height);
        EXPECT_EQ(167, frame.durationMs);
    }
    EXPECT_EQ(-1, Play(kClip, 12).frame);
    // Played again from the start, then a frame further on.
    EXPECT_EQ(0, Play(kClip, 0).frame);
    EXPECT_EQ(7, Play(kClip, 7).frame);
    EXPECT_EQ(3, Play(kClip, 3).frame);
    EXPECT_EQ(-1, Play(kClip, 40).frame);
    EXPECT_FALSE(album.RequestVideoFrame(Bstrlib::BString(kClip), 480, 450, -1));
    EXPECT_FALSE(album.RequestVideoFrame(Bstrlib::BString(kClip), 0, 450, 0));
}

TEST_F(AlbumVideoTest, TheFramesMoveOn)
{
    auto clip = platform::imagingkit::VideoClip::Open(kClip);
    ASSERT_TRUE(clip);
    std::vector<std::vector<std::uint8_t>> frames;
    platform::imagingkit::VideoFrame frame;
    int durationMs = 0;
    while (frames.size() < 20 && clip->Next(160, 120, frame, durationMs))
        frames.push_back(frame.pixels);
    ASSERT_EQ(12u, frames.size());
    EXPECT_NE(frames.front(), frames.back());
}

TEST_F(AlbumVideoTest, WhatIsNoVideoIsRefusedAtOnce)
{
    const std::u16string text = albumtest::InPictures(u"text.avi");
    albumtest::WriteFile(text, {'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o'});
    const std::u16string pipe = albumtest::InPictures(u"pipe.avi");
    const std::string host = platform::fs::HostPath(pipe);
    unlink(host.c_str());
    ASSERT_EQ(mkfifo(host.c_str(), 0600), 0);
    for (const std::u16string &path : {text, pipe, albumtest::InPictures(u"missing.avi")}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        EXPECT_EQ(-1, Play(path, 0).frame);
        EXPECT_FALSE(platform::imagingkit::VideoClip::Open(path));
    }
    // The clip still plays after them.
    EXPECT_EQ(0, Play(kClip, 0).frame);
    unlink(host.c_str());
}

} // namespace
