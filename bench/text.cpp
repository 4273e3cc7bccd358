// Text rasterising as a text node does it: a 40-character string drawn white on
// black into a fresh 204 x 54 5-6-5 bitmap (µs per picture), single line with
// end ellipsis against word-wrapped lines, and the cost of making the font.
#include "platform/gdi/Dib.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/TextDraw.h"

#include <benchmark/benchmark.h>

#include <string_view>

namespace {

using namespace platform::gdi;

constexpr std::u16string_view kText = u"The quick brown fox jumps over a lazy do";  // 40 units

std::shared_ptr<Font> MakeFont()
{
    LogFont description;
    description.height = -12;
    description.faceName = u"DejaVu Sans";
    return Font::Create(description);
}

void Rasterise(benchmark::State &state, uint32_t format)
{
    std::shared_ptr<Font> font = MakeFont();
    for (auto _ : state) {
        std::unique_ptr<Dib> dib = Dib::Create(204, 54);
        dib->Fill({0, 0, 204, 54}, RGB(0, 0, 0));
        Rect box{0, 0, 200, 50};
        benchmark::DoNotOptimize(DrawText(dib.get(), font.get(), kText, box, format, RGB(255, 255, 255)));
        benchmark::DoNotOptimize(dib->Pixels());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SingleLineEndEllipsis(benchmark::State &state)
{
    Rasterise(state, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}
BENCHMARK(BM_SingleLineEndEllipsis)->Unit(benchmark::kMicrosecond);

void BM_WordBreak(benchmark::State &state) { Rasterise(state, DT_WORDBREAK | DT_NOPREFIX); }
BENCHMARK(BM_WordBreak)->Unit(benchmark::kMicrosecond);

void BM_MeasureOnly(benchmark::State &state)
{
    std::shared_ptr<Font> font = MakeFont();
    for (auto _ : state) {
        Rect box{0, 0, 200, 50};
        benchmark::DoNotOptimize(DrawText(nullptr, font.get(), kText, box, DT_WORDBREAK | DT_CALCRECT, 0));
    }
}
BENCHMARK(BM_MeasureOnly)->Unit(benchmark::kMicrosecond);

// A font rebuilt for every picture, as after each change of a font property.
void BM_NewFontEachTime(benchmark::State &state)
{
    for (auto _ : state) {
        std::shared_ptr<Font> font = MakeFont();
        std::unique_ptr<Dib> dib = Dib::Create(204, 54);
        Rect box{0, 0, 200, 50};
        benchmark::DoNotOptimize(
            DrawText(dib.get(), font.get(), kText, box, DT_SINGLELINE | DT_END_ELLIPSIS, RGB(255, 255, 255)));
    }
}
BENCHMARK(BM_NewFontEachTime)->Unit(benchmark::kMicrosecond);

} // namespace
