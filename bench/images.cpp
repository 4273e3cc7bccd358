// A 512 x 512 PNG to a texture: decoding, the 16-bit dithered reduction and
// upload, and the two together; decoding and the whole way again into plain memory,
// as the resource cache takes a PNG of a texture's sides, against decoding into the
// image library's bitmap (the first ones). Needs a GL context: under xvfb-run, or
// Mesa's surfaceless platform without a display.
#include "tavra/include/Image.h"
#include "tavra/src/TextureUpload.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/imaging/PixelBuffer.h"

#include "bench/BenchGlContext.h"

#include <FreeImage.h>
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

bool MakeContextCurrent() { return MakeBenchContextCurrent(); }

// A photo-like 512 x 512 PNG: smooth gradients with some noise.
const std::vector<unsigned char> &Png()
{
    static const std::vector<unsigned char> bytes = [] {
        FIBITMAP *bitmap = FreeImage_Allocate(512, 512, 24);
        std::uint32_t seed = 12345;
        for (unsigned y = 0; y < 512; ++y) {
            BYTE *row = FreeImage_GetScanLine(bitmap, int(y));
            for (unsigned x = 0; x < 512; ++x, row += 3) {
                seed = seed * 1664525u + 1013904223u;
                const unsigned noise = (seed >> 24) & 15;
                row[FI_RGBA_RED] = BYTE((x / 2 + noise) & 255);
                row[FI_RGBA_GREEN] = BYTE((y / 2 + noise) & 255);
                row[FI_RGBA_BLUE] = BYTE(((x + y) / 4 + noise) & 255);
            }
        }
        FIMEMORY *memory = FreeImage_OpenMemory();
        FreeImage_SaveToMemory(FIF_PNG, bitmap, memory, 0);
        BYTE *data = nullptr;
        DWORD size = 0;
        FreeImage_AcquireMemory(memory, &data, &size);
        std::vector<unsigned char> copy(data, data + size);
        FreeImage_CloseMemory(memory);
        FreeImage_Unload(bitmap);
        return copy;
    }();
    return bytes;
}

void BM_PngToTexture(benchmark::State &state)
{
    if (!MakeContextCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    std::vector<unsigned char> png = Png();
    for (auto _ : state) {
        boost::intrusive_ptr<tavra::Image> image(new tavra::Image);
        tavra::SPTextureResource texture;
        if (!image->LoadMemory(png.data(), png.size()) || !image->GetTexture(texture)) {
            state.SkipWithError("load failed");
            break;
        }
        glFinish();
        benchmark::DoNotOptimize(texture);
    }
}
BENCHMARK(BM_PngToTexture)->Unit(benchmark::kMicrosecond);

void BM_PngDecode(benchmark::State &state)
{
    std::vector<unsigned char> png = Png();
    for (auto _ : state) {
        boost::intrusive_ptr<tavra::Image> image(new tavra::Image);
        benchmark::DoNotOptimize(image->LoadMemory(png.data(), png.size()));
    }
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMicrosecond);

// The reduction to 16 bits and the upload alone: each image is decoded outside the timing.
void BM_BitmapToTexture(benchmark::State &state)
{
    if (!MakeContextCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    std::vector<unsigned char> png = Png();
    for (auto _ : state) {
        state.PauseTiming();
        boost::intrusive_ptr<tavra::Image> image(new tavra::Image);
        image->LoadMemory(png.data(), png.size());
        state.ResumeTiming();
        tavra::SPTextureResource texture;
        benchmark::DoNotOptimize(image->GetTexture(texture));
        glFinish();
    }
}
BENCHMARK(BM_BitmapToTexture)->Unit(benchmark::kMicrosecond);

// The limits the resource cache decodes a PNG of a texture's sides under.
platform::imaging::DecodeLimits TextureLimits()
{
    platform::imaging::DecodeLimits limits;
    limits.maxSide = std::uint32_t(tavra::Image::kMaxTextureSide);
    limits.maxPixels = std::uint64_t(limits.maxSide) * limits.maxSide;
    return limits;
}

void BM_PngDecodeToMemory(benchmark::State &state)
{
    std::vector<unsigned char> png = Png();
    platform::imaging::PixelBuffer pixels;
    for (auto _ : state) {
        platform::imaging::PictureHeader header;
        if (platform::imaging::PictureDecoder::Decode(png.data(), png.size(), TextureLimits(), pixels, header) !=
            platform::imaging::DecodeStatus::Ok) {
            state.SkipWithError("not read");
            break;
        }
        benchmark::DoNotOptimize(pixels.Row(0));
    }
}
BENCHMARK(BM_PngDecodeToMemory)->Unit(benchmark::kMicrosecond);

void BM_PngToTextureFromMemory(benchmark::State &state)
{
    if (!MakeContextCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    std::vector<unsigned char> png = Png();
    for (auto _ : state) {
        platform::imaging::PixelBuffer pixels;
        platform::imaging::PictureHeader header;
        tavra::SPTextureResource texture;
        if (platform::imaging::PictureDecoder::Decode(png.data(), png.size(), TextureLimits(), pixels, header) !=
                platform::imaging::DecodeStatus::Ok ||
            !tavra::TextureUpload::FromPixels(pixels, texture)) {
            state.SkipWithError("not read");
            break;
        }
        glFinish();
        benchmark::DoNotOptimize(texture);
    }
}
BENCHMARK(BM_PngToTextureFromMemory)->Unit(benchmark::kMicrosecond);

} // namespace
