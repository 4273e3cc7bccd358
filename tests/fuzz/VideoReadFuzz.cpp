// A video in the album, read as the album reads it: its thumbnail (the first
// frame, framed as a tile), then played, every frame fitted into the picture
// view until the end or a refusal. Any bytes give frames of the sizes asked, or a
// refusal, at bounded memory and time; the container is checked before any
// demuxer sees the file, so manifests, playlists and lists of other files are
// refused too (the corpus holds one of each beside clips of every container the
// album plays, a fragmented movie among them), and so are headers that would make
// the demuxer build more than their budget (a compressed movie box declaring
// 1,400 MB, a sample table claiming 80,000,000 samples, 16 tracks whose fragment
// claims 3,000,000 samples each, 1,000 tracks beside a segment index of 40,000
// fragments).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imagingkit/VideoClip.h"
#include "platform/imagingkit/VideoModule.h"
#include "services/camera_album/CQxvAlbumModule.h"
#include "tests/fuzz/FuzzDevice.h"

namespace {

using Trelin::Services::CameraAlbum::CQxvAlbumModule;
using Trelin::Services::CameraAlbum::CQxvVideoThumnail;

// The picture view's box on the photos page, and a frame count no input of the
// fuzzer's sizes reaches.
constexpr int kViewWidth = 480, kViewHeight = 450;
constexpr int kMaxFrames = 100000;

// The size of a bottom-up 16-bit bitmap file of width x height.
std::size_t BitmapBytes(int width, int height)
{
    return 66 + static_cast<std::size_t>((width * 2 + 3) / 4 * 4) * static_cast<std::size_t>(height);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Loaded before the fuzzing starts, so that the module's own coverage is
    // counted from the first input.
    if (!platform::imagingkit::LoadVideoModule())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string &root = fuzzdevice::Root("video_read");
    fuzzdevice::Quiet();
    fuzzdevice::Write(root, "My Pictures/clip.mp4", std::string_view(reinterpret_cast<const char *>(data), size));
    constexpr char16_t kPath[] = u"\\My Pictures\\clip.mp4";

    CQxvVideoThumnail video;
    std::vector<std::uint8_t> bitmap;
    int width = 0, height = 0;
    if (CQxvAlbumModule::MakeVideoThumbnail(video, kPath, bitmap, width, height)) {
        if (bitmap.size() != BitmapBytes(CQxvAlbumModule::kThumbnailSide, CQxvAlbumModule::kThumbnailSide) ||
            width <= 0 || height <= 0)
            std::abort();
    }

    std::unique_ptr<platform::imagingkit::VideoClip> clip = platform::imagingkit::VideoClip::Open(kPath);
    int durationMs = 0;
    for (int frames = 0; clip && frames < kMaxFrames; ++frames) {
        if (!CQxvAlbumModule::MakeVideoFrame(*clip, kViewWidth, kViewHeight, bitmap, width, height, durationMs))
            break;
        if (width <= 0 || height <= 0 || width > kViewWidth || height > kViewHeight ||
            bitmap.size() != BitmapBytes(width, height) || durationMs < 10 || durationMs > 1000)
            std::abort();
    }
    return 0;
}
