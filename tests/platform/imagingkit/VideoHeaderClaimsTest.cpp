// An MP4's headers may make the demuxer build far more than it reads: a
// compressed movie box inflates to whatever size it declares; a sample size table
// of one size, and a fragment's run that describes no sample, claim any number of
// samples in a few bytes, each an entry of the index; each edit of an edit list is
// kept and rebuilds its track's index; each fragment, a movie fragment box or a
// reference of a segment index (a few bytes each), is an entry of the fragment
// index, which keeps a record for every track. The headers' budget holds for what
// is built from them, every track and fragment together: such a file is refused, with its
// reason, before it costs the phone its memory or seconds, as a thumbnail and
// when played, and a fragmented movie within it plays.
#include "platform/imagingkit/VideoClip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/fs/CePath.h"
#include "platform/imagingkit/VideoFrame.h"
#include "platform/imagingkit/VideoModule.h"
#include "tests/support/BoundedChild.h"
#include "tests/support/Mp4File.h"
#include "tests/support/TempDeviceRoot.h"

namespace {

namespace kit = platform::imagingkit;
namespace mp4 = testsupport::mp4;

constexpr char16_t kClaimsClip[] = u"\\My Documents\\My Pictures\\Claims.mp4";
constexpr std::uint32_t kClaimsMiB = 1u << 20;

std::string ClaimsSourceFile(const std::string &relative)
{
    const char *source = std::getenv("TRELIN_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : TRELIN_TEST_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The frames the clip gives as the album's photos page plays it, and why it stopped.
struct ClaimsPlayed {
    int frames = 0;
    std::string why;
};

ClaimsPlayed PlayClaimsClip()
{
    ClaimsPlayed played;
    std::unique_ptr<kit::VideoClip> clip = kit::VideoClip::Open(kClaimsClip, &played.why);
    kit::VideoFrame frame;
    int durationMs = 0;
    while (clip && played.frames < 100 && clip->Next(160, 120, frame, durationMs))
        ++played.frames;
    if (clip)
        played.why = clip->Refusal();
    return played;
}

class VideoHeaderClaimsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Loaded before any child is forked, so that no child counts the video
        // libraries' own start in its growth.
        ASSERT_TRUE(kit::LoadVideoModule());
    }
    void SetUp() override { std::filesystem::create_directories(std::filesystem::path(Host()).parent_path()); }
    static std::string Host() { return platform::fs::HostPath(kClaimsClip); }

    TempDeviceRoot root;
};

// Each file is read in a child that may grow by 80 MiB and take 20 s at most:
// before the headers' claims were checked, the first file made the demuxer inflate
// 256 MiB, and the sample tables made it build an index of 190 to 240 MB (a
// 1.4 GB compressed box took 1.5 GB and half a minute per thumbnail); before the
// fragments and edits were counted, 16 tracks of fragments took 1.5 GB and 18 s a
// thumbnail, and 2.6 million edits 136 MB; before the fragment index was counted,
// a segment index of 40,000 fragments beside 1,000 tracks took 2.2 GB, and 20,000
// empty fragments beside 300 tracks 320 MB.
TEST_F(VideoHeaderClaimsTest, WhatTheHeadersWouldBuildIsBoundedBeforeTheDemuxerReadsThem)
{
    const mp4::Clip clip = mp4::Split(ClaimsSourceFile("tests/data/video/clip.mp4"));
    ASSERT_FALSE(clip.movie.empty());
    const std::string zeros = mp4::DeflatedZeros(256 * kClaimsMiB);
    const std::string compressed = "its movie header is compressed";
    const std::string samples = "more than an index of 32 MiB holds";
    const std::string fragments = "fragments, each with a record for each of its";
    // The clip's sample entry with a compressed movie box among its own boxes.
    const std::string inDescription =
        mp4::EditBox(clip.movie, {"trak", "mdia", "minf", "stbl", "stsd"}, [&](std::string stsd) {
            const std::string entry = stsd.substr(16);
            return mp4::Box("stsd", stsd.substr(8, 8) +
                                        mp4::Box(mp4::TypeOf(entry),
                                                 entry.substr(8) + mp4::CompressedMovie(256 * kClaimsMiB, zeros)));
        });
    struct Case {
        std::string name;
        std::string file;
        int frames;
        std::string why;
    } cases[] = {
        {"the clip rebuilt as it was", clip.head + clip.movie, 4, ""},
        {"a compressed movie box declaring 256 MiB that inflates to it",
         clip.head + mp4::Box("moov", mp4::CompressedMovie(256 * kClaimsMiB, zeros)), 0, compressed},
        {"a compressed movie box declaring 1400 MB of the clip's 815 bytes",
         clip.head + mp4::Box("moov", mp4::CompressedMovie(1400000000u, mp4::Deflated(clip.movie))), 0, compressed},
        {"a compressed movie box declaring 64 KiB that inflates to 256 MiB",
         clip.head + mp4::Box("moov", mp4::CompressedMovie(64 * 1024, zeros)), 0, compressed},
        {"the clip's own movie box compressed, at its true size",
         clip.head +
             mp4::Box("moov", mp4::CompressedMovie(std::uint32_t(clip.movie.size()), mp4::Deflated(clip.movie))),
         0, compressed},
        {"a compressed movie box at the top level", clip.head + mp4::CompressedMovie(256 * kClaimsMiB, zeros), 0,
         compressed},
        {"a compressed movie box in a 'hoov' box",
         clip.head + mp4::Box("hoov", mp4::CompressedMovie(256 * kClaimsMiB, zeros)), 0, compressed},
        {"a compressed movie box in a sample description", clip.head + inDescription, 0, compressed},
        {"a sample size table claiming 8,000,000 samples", clip.head + mp4::ClaimSamples(clip.movie, 8000000), 0,
         samples},
        {"ten tracks claiming 1,000,000 samples each",
         clip.head + mp4::RepeatTracks(mp4::ClaimSamples(clip.movie, 1000000), 10), 0, samples},
        {"the clip as a fragmented movie", mp4::Fragmented(clip), 4, ""},
        {"16 tracks whose fragment's runs claim 3,000,000 samples each", mp4::ClaimFragmentSamples(clip, 16, 3000000),
         0, samples},
        {"16 tracks whose fragment's runs claim 100,000 samples each, the index of none too large alone",
         mp4::ClaimFragmentSamples(clip, 16, 100000), 0, samples},
        {"an edit list of 2,600,000 entries", clip.head + mp4::RepeatEdits(clip.movie, 2600000), 0, samples},
        {"the clip as a fragmented movie with a segment index of its fragment", mp4::IndexedFragmented(clip), 4, ""},
        {"1,000 tracks and a segment index of 40,000 fragments", mp4::IndexFragments(clip, 1000, 40000), 0, fragments},
        {"300 tracks and 20,000 empty movie fragments", mp4::EmptyFragments(clip, 300, 20000), 0, fragments},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(Host(), std::ios::binary | std::ios::trunc) << c.file;
        const testsupport::ChildOutcome outcome = testsupport::RunBounded(
            [&] {
                const auto start = std::chrono::steady_clock::now();
                kit::VideoFrame first;
                std::string thumbnailWhy;
                const bool thumbnail = kit::DecodeFirstVideoFrame(kClaimsClip, 64, 48, first, &thumbnailWhy);
                const ClaimsPlayed played = PlayClaimsClip();
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                        .count();
                std::fprintf(stderr, "%s: %d frames in %lld ms, %s\n", c.name.c_str(), played.frames,
                             static_cast<long long>(ms), played.why.c_str());
                const bool refused = c.why.empty() || (thumbnailWhy.find(c.why) != std::string::npos &&
                                                       played.why.find(c.why) != std::string::npos);
                return thumbnail == (c.frames > 0) && played.frames == c.frames && refused;
            },
            20, 80L << 20);
        EXPECT_TRUE(outcome.finished && outcome.passed && outcome.withinMemory) << outcome.Describe();
    }
}

} // namespace
