// An 8-megapixel photo to a 256 x 256 16-bit thumbnail: a full decode against the
// decoder's reduced-size decode, in one run.
#include <benchmark/benchmark.h>

#include <FreeImage.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "caps/Buffer.h"
#include "caps/Session.h"
#include "platform/fs/CePath.h"
#include "platform/imagingkit/KitTypes.h"

namespace {

// A device path as the platform spells it. HostPath turns it into a host file path for writing,
// while the sessions are given the device path itself.
constexpr char16_t kPhoto[] = u"\\My Documents\\My Pictures\\big.jpg";

void MakePhoto()
{
    // Made once per process: whichever bench runs first writes the file and the other reuses it.
    static bool made = false;
    if (made)
        return;
    FIBITMAP *dib = FreeImage_Allocate(3264, 2448, 24);
    for (unsigned y = 0; y < 2448; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, static_cast<int>(y));
        for (unsigned x = 0; x < 3264; ++x) {
            // The casts keep the low 8 bits, so the ramps repeat every 256 pixels: x = 300 stores
            // 44.
            row[x * 3] = static_cast<BYTE>(x);
            row[x * 3 + 1] = static_cast<BYTE>(y);
            row[x * 3 + 2] = static_cast<BYTE>(x ^ y);
        }
    }
    const std::string host = platform::fs::HostPath(kPhoto);
    // Saving creates the file but not its folders, so these must exist first.
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    FreeImage_Save(FIF_JPEG, dib, host.c_str(), JPEG_QUALITYGOOD);
    FreeImage_Unload(dib);
    made = true;
}

void Thumbnail(benchmark::State &state, bool reduced)
{
    MakePhoto();
    caps::Buffer buffer;
    buffer.Allocate(256, 256);
    for (auto _ : state) {
        // A new session per iteration makes each one open the photo again; the buffer is allocated
        // once, outside the timing.
        caps::Session session;
        const bool open = reduced ? session.OpenFromDecodedBuffer(kPhoto, 256)
                                  : session.OpenFromFile(kPhoto, platform::imagingkit::FORMAT_JPEG);
        session.Crop(0, 0, session.Width(), session.Height());
        // Rendering is skipped when the open failed.
        benchmark::DoNotOptimize(open && session.Render(buffer, 256, 256));
    }
}

void BM_ThumbnailFullDecode(benchmark::State &state) { Thumbnail(state, false); }
void BM_ThumbnailReducedDecode(benchmark::State &state) { Thumbnail(state, true); }
BENCHMARK(BM_ThumbnailFullDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailReducedDecode)->Unit(benchmark::kMillisecond);

} // namespace
