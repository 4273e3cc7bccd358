// Videos are outside data. The reader opens only the containers the album plays
// (AVI, MP4, 3GP, 3G2) and reads only the file it was given: a manifest, a
// playlist or a list of other files saved under a video's name is refused, and so
// is a link that leads out of the device root. A file, each frame's bytes and
// each frame's sides are bounded before they are read or decoded.
#include "platform/imagingkit/VideoClip.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/CePath.h"
#include "platform/imagingkit/VideoFrame.h"
#include "platform/imagingkit/VideoModule.h"
#include "tests/support/AviFile.h"
#include "tests/support/BoundedChild.h"
#include "tests/support/DashManifest.h"
#include "tests/support/JpegBytes.h"
#include "tests/support/TempDeviceRoot.h"

namespace {

namespace kit = platform::imagingkit;
namespace avi = testsupport::avi;
using testsupport::TempDeviceRoot;

constexpr char16_t kPictures[] = u"\\My Documents\\My Pictures\\";

std::string SourceDir()
{
    if (const char *source = std::getenv("TRELIN_SOURCE_DIR"))
        return source;
    return TRELIN_TEST_SOURCE_DIR;
}

// A clip of `count` frames of 64 x 48 pixels, each frame claiming the sides given.
avi::Contents SmallClip(int count = 2)
{
    avi::Contents contents;
    contents.width = 64;
    contents.height = 48;
    for (int i = 0; i < count; ++i)
        contents.frames.push_back({testsupport::jpeg::TwoTone(64, 48), 0});
    return contents;
}

// The frames a clip gives in a box of 160 x 120, and why it stopped.
struct Played {
    int frames = 0;
    int width = 0, height = 0, durationMs = 0;
    std::string why;
};

Played Play(const std::u16string &cePath)
{
    Played played;
    std::unique_ptr<kit::VideoClip> clip = kit::VideoClip::Open(cePath, &played.why);
    kit::VideoFrame frame;
    int durationMs = 0;
    while (clip && played.frames < 100 && clip->Next(160, 120, frame, durationMs)) {
        ++played.frames;
        played.width = frame.width;
        played.height = frame.height;
        played.durationMs = durationMs;
    }
    if (clip)
        played.why = clip->Refusal();
    return played;
}

class VideoClipTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Loaded once before any child process is forked, so that no child counts
        // the video libraries' own start in its growth.
        ASSERT_TRUE(kit::LoadVideoModule());
    }
    void SetUp() override
    {
        std::filesystem::create_directories(platform::fs::HostPath(kPictures));
        ASSERT_TRUE(avi::Write(outsideClip, SmallClip()));
        std::filesystem::copy_file(SourceDir() + "/tests/data/video/clip.mp4", outsideMp4);
        ASSERT_TRUE(avi::Write(Host(u"Inside.avi"), SmallClip()));
        // What the reader gives from the clips themselves, for comparison.
        ASSERT_EQ(2, Play(InPictures(u"Inside.avi")).frames);
    }
    static std::u16string InPictures(std::u16string_view name) { return kPictures + std::u16string(name); }
    static std::string Host(std::u16string_view name) { return platform::fs::HostPath(InPictures(name)); }
    static void WriteText(std::u16string_view name, const std::string &text)
    {
        std::ofstream(Host(name), std::ios::binary) << text;
    }

    TempDeviceRoot root;
    TempDeviceRoot outside{TempDeviceRoot::Use::Folder};
    const std::string outsideClip = outside.Path() + "/outside.avi";
    const std::string outsideMp4 = outside.Path() + "/outside.mp4";
};

TEST_F(VideoClipTest, WhatWouldReachAnotherFileIsRefused)
{
    const std::string notAVideo = "not a video the album plays";
    struct Case {
        std::string name;
        std::u16string file;
        std::string text; // empty: the file is made otherwise
        std::string why;
    } cases[] = {
        {"a DASH manifest whose BaseURL is a file URL of a clip outside", u"Manifest.mp4",
         testsupport::DashManifest("file://" + outsideMp4, 64, 48, 1), notAVideo},
        {"a DASH manifest whose BaseURL is a bare absolute path", u"Bare.mp4",
         testsupport::DashManifest(outsideMp4, 64, 48, 1), notAVideo},
        {"a playlist naming a clip outside", u"Playlist.mp4",
         "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:1.0,\n" + outsideClip +
             "\n#EXT-X-ENDLIST\n",
         notAVideo},
        {"a concatenation list naming another clip of the folder", u"Joined.mp4",
         "ffconcat version 1.0\nfile Inside.avi\n", notAVideo},
        {"a concatenation list naming itself", u"Self.mp4", "ffconcat version 1.0\nfile Self.mp4\n", notAVideo},
        {"two concatenation lists naming each other", u"First.3gp", "ffconcat version 1.0\nfile Second.3gp\n",
         notAVideo},
        {"a link to a clip outside the device root", u"outside_link.avi", "", "out of the device root"},
    };
    WriteText(u"Second.3gp", "ffconcat version 1.0\nfile First.3gp\n");
    ASSERT_EQ(0, ::symlink(outsideClip.c_str(), Host(u"outside_link.avi").c_str()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.text.empty())
            WriteText(c.file, c.text);
        kit::VideoFrame frame;
        std::string why;
        EXPECT_FALSE(kit::DecodeFirstVideoFrame(InPictures(c.file), 64, 48, frame, &why));
        EXPECT_TRUE(frame.pixels.empty());
        EXPECT_NE(std::string::npos, why.find(c.why)) << why;
        const Played played = Play(InPictures(c.file));
        EXPECT_EQ(0, played.frames);
        EXPECT_NE(std::string::npos, played.why.find(c.why)) << played.why;
    }
}

TEST_F(VideoClipTest, EveryContainerTheAlbumPlaysIsPlayedWhateverItsName)
{
    const std::string data = SourceDir() + "/tests/data/video/";
    struct Case {
        std::string source;  // in tests/data/video; empty: the self-made AVI
        std::u16string name; // in the pictures folder
        int frames, width, height;
    } cases[] = {
        {"", u"Clip.avi", 2, 160, 120},         {"", u"Renamed.mp4", 2, 160, 120},
        {"clip.mp4", u"Clip.mp4", 4, 160, 120}, {"clip-h264.mp4", u"Coded.mp4", 4, 160, 120},
        {"clip.3gp", u"Clip.3gp", 3, 160, 120}, {"clip.3g2", u"Clip.3g2", 4, 160, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        if (c.source.empty())
            ASSERT_TRUE(avi::Write(Host(c.name), SmallClip()));
        else
            std::filesystem::copy_file(data + c.source, Host(c.name));
        const Played played = Play(InPictures(c.name));
        EXPECT_EQ(c.frames, played.frames) << played.why;
        EXPECT_EQ(c.width, played.width);
        EXPECT_EQ(c.height, played.height);
        EXPECT_EQ(167, played.durationMs);
        EXPECT_EQ("", played.why);
    }
}

// Each file is read in a child process that may grow by 80 MiB and take 20 s at
// most (a frame's 32 MiB read, and the sanitizer's shadow of what is allocated):
// what was read whole before (a frame claiming a gigabyte) fails the case instead
// of swamping the suite.
TEST_F(VideoClipTest, AFileAFramesBytesAndAFramesSidesAreBoundedBeforeTheyAreRead)
{
    const std::vector<std::uint8_t> jpeg = testsupport::jpeg::TwoTone(64, 48);
    struct Case {
        std::string name;
        avi::Contents contents;
        std::string why;
    } cases[] = {
        {"a first frame claiming 1 GiB", {64, 48, 6, {{jpeg, 1u << 30}, {jpeg, 0}}, true}, "larger than 512 MiB"},
        {"a frame claiming 96 MiB, listed in the index",
         {64, 48, 6, {{jpeg, 96u << 20}, {jpeg, 0}}, true},
         "claims 100663296 bytes"},
        {"a frame claiming 96 MiB, with no index", {64, 48, 6, {{jpeg, 96u << 20}, {jpeg, 0}}, false}, "MiB"},
        {"headers claiming 8000 x 8000 pixels", {8000, 8000, 6, {{jpeg, 0}}, true}, "8000 x 8000"},
        {"headers claiming 4096 x 4096 pixels", {4096, 4096, 6, {{jpeg, 0}}, true}, "4096 x 4096"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(avi::Write(Host(u"Large.avi"), c.contents));
        const testsupport::ChildOutcome outcome = testsupport::RunBounded(
            [&] {
                const Played played = Play(InPictures(u"Large.avi"));
                std::fprintf(stderr, "%s: %d frames, %s\n", c.name.c_str(), played.frames, played.why.c_str());
                return played.frames == 0 && played.why.find(c.why) != std::string::npos;
            },
            20, 80L << 20);
        EXPECT_TRUE(outcome.finished && outcome.passed && outcome.withinMemory) << outcome.Describe();
    }
}

} // namespace
