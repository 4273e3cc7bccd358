// Text rasterising as a text node does it: a 40-character string drawn white on
// black into a fresh 204 x 54 5-6-5 bitmap (µs per picture), single line with
// end ellipsis against word-wrapped lines, the same wrapped for Arabic with digits
// (shaped and put in visual order) and for one word longer than the line, and the
// cost of making the font.
#include "platform/gdi/Dib.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/TextDraw.h"

#include <benchmark/benchmark.h>

#include <string_view>

namespace {

using namespace platform::gdi;

constexpr std::u16string_view kText = u"The quick brown fox jumps over a lazy do";  // 40 units
// 40 units each: Arabic words with a number, and one word with no blank.
constexpr std::u16string_view kArabic =
    u"\u0645\u0631\u062d\u0628\u0627 \u0628\u0643 \u0641\u064a 2026 \u0645\u0631\u062d\u0628\u0627 "
    u"\u0628\u0643 \u0641\u064a \u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645\u0627 \u0628";
constexpr std::u16string_view kLongWord = u"https://www.example.org/a/long/path/to/x";

std::shared_ptr<Font> MakeFont()
{
    LogFont description;
    description.height = -12;
    description.faceName = u"DejaVu Sans";
    return Font::Create(description);
}

void Rasterise(benchmark::State &state, uint32_t format, std::u16string_view text = kText)
{
    std::shared_ptr<Font> font = MakeFont();
    for (auto _ : state) {
        std::unique_ptr<Dib> dib = Dib::Create(204, 54);
        dib->Fill({0, 0, 204, 54}, RGB(0, 0, 0));
        Rect box{0, 0, 200, 50};
        benchmark::DoNotOptimize(DrawText(dib.get(), font.get(), text, box, format, RGB(255, 255, 255)));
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

void BM_WordBreakArabic(benchmark::State &state)
{
    Rasterise(state, DT_WORDBREAK | DT_NOPREFIX, kArabic);
}
BENCHMARK(BM_WordBreakArabic)->Unit(benchmark::kMicrosecond);

void BM_WordBreakLongWord(benchmark::State &state)
{
    Rasterise(state, DT_WORDBREAK | DT_NOPREFIX, kLongWord);
}
BENCHMARK(BM_WordBreakLongWord)->Unit(benchmark::kMicrosecond);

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
