// What the item shows in each state: the state's text in the chosen language, centred
// between the margins, in the colours the home screen hands out (or the item's own).
#include "platform/gdi/TextDraw.h"
#include "platform/today/ItemPainting.h"
#include "platform/today/Screen.h"
#include "platform/today/TodayTypes.h"
#include "platform/window/Window.h"
#include "today/ItemPainter.h"
#include "today/ItemShared.h"
#include "today/TextTable.h"

#include <gtest/gtest.h>

namespace today = platform::today;
namespace window = platform::window;
using platform::gdi::Dib;
using platform::gdi::RGB;
using Trelin::Today::ItemLookNow;
using Trelin::Today::ItemPainter;
using Trelin::Today::TextTable;

namespace {

// Paints the item into an off-screen surface and judges it by its pixels. Home plays the home
// screen, handing out these colours and filling the watermark; Paint runs the painter once and
// returns a snapshot, which Extent and Has then search. The colours must stay distinct from one
// another once reduced to 16 bits, since a pixel's colour is the sole evidence of where it came
// from.
constexpr platform::gdi::COLORREF kText = RGB(255, 255, 255);
constexpr platform::gdi::COLORREF kHighlight = RGB(255, 255, 0);
constexpr platform::gdi::COLORREF kWatermark = RGB(0, 0, 96);

// Stands in for the home screen's side of the conversation: wParam picks the colour asked for, and
// a kind other than text or highlighted text gets 0, which is black.
window::LRESULT Home(window::HWND handle, window::UINT message, window::WPARAM wParam, window::LPARAM lParam)
{
    if (message == today::TODAYM_GETCOLOR)
        return wParam == today::TODAYCOLOR_HIGHLIGHTEDTEXT ? kHighlight : wParam == today::TODAYCOLOR_TEXT ? kText : 0;
    if (message == today::TODAYM_DRAWWATERMARK) {
        // lParam carries a pointer to the request, which brings the context and rectangle to fill.
        // A flat fill lets Extent treat every other colour as something the item drew.
        auto *info = reinterpret_cast<today::TodayDrawWatermarkInfo *>(lParam);
        info->context->FillRect(info->rect, kWatermark);
        return 1;
    }
    return window::DefWindowProc(handle, message, wParam, lParam);
}

// The item's window needs no behaviour of its own, because the tests call the painter directly.
window::LRESULT Plain(window::HWND handle, window::UINT message, window::WPARAM wParam, window::LPARAM lParam)
{
    return window::DefWindowProc(handle, message, wParam, lParam);
}

class ItemPainterTest : public ::testing::Test {
protected:
    // Home is created first, since the item's options name it as owner. The item is 480 wide and
    // four lines of 26 high.
    void SetUp() override
    {
        window::RegisterClass(u"Home", Home);
        window::RegisterClass(u"Item", Plain);
        home = window::CreateWindow(u"Home");
        window::WindowOptions options;
        options.width = 480;
        options.height = 104;
        options.owner = home;
        item = window::CreateWindow(u"Item", options);
    }
    void TearDown() override { window::DestroyWindow(home); }

    // The snapshot is taken after EndPaint, when the painting is finished. Null means that
    // painting could not begin.
    std::unique_ptr<Dib> Paint(const ItemLookNow &now)
    {
        today::DeviceContext *context = today::ItemPainting::BeginPaint(item, nullptr);
        if (!context)
            return nullptr;
        ItemPainter::Paint(item, *context, now);
        today::ItemPainting::EndPaint(item);
        return today::ItemPainting::Snapshot(item);
    }

    // Columns holding pixels other than the background: first and last (-1: none).
    static std::pair<int, int> Extent(const Dib &surface, uint16_t background)
    {
        // Scans column by column and leaves a column at its first differing pixel, so last ends as
        // the rightmost marked column. A surface of pure background leaves both at -1. The
        // background is passed as a 565 value, the form in which At is compared.
        int first = -1, last = -1;
        for (int x = 0; x < surface.Width(); ++x)
            for (int y = 0; y < surface.Height(); ++y)
                if (surface.At(x, y) != background) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }

    // Needs an exact match after reduction to 565, so a blended pixel at a letter's edge does not
    // count as the text colour.
    static bool Has(const Dib &surface, platform::gdi::COLORREF color)
    {
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
                if (surface.At(x, y) == Dib::To565(color))
                    return true;
        return false;
    }

    window::HWND home = nullptr;
    window::HWND item = nullptr;
};

TEST_F(ItemPainterTest, EachStateShowsItsTextCentredBetweenTheMargins)
{
    const auto &row = TextTable::Row(0);
    // Created and running show nothing at all, and ended repeats the tap text.
    struct Case {
        int state;
        const char16_t *text; // nullptr: no text
    } cases[] = {
        {Trelin::Today::kStateCreated, nullptr},  {Trelin::Today::kStateTapToLaunch, row.tap},
        {Trelin::Today::kStateLaunching, row.launching}, {Trelin::Today::kStateRunning, nullptr},
        {Trelin::Today::kStateEnded, row.tap},    {Trelin::Today::kStateFailed, row.failure},
    };
    auto font = today::Screen::SystemFont();
    for (const Case &c : cases) {
        // A fresh look for each case, unselected and with the home screen's watermark, as the
        // checks below rely on.
        ItemLookNow now;
        now.state = c.state;
        now.text = &row;
        now.lineHeight = 26;
        auto surface = Paint(now);
        ASSERT_NE(surface, nullptr);
        const auto [first, last] = Extent(*surface, Dib::To565(kWatermark));
        if (!c.text) {
            EXPECT_EQ(first, -1) << "state " << c.state;
            continue;
        }
        // The room for the text: 10 pixels of margin on both sides, starting one line down.
        // DT_CALCRECT only shrinks the rectangle to the text's size and draws nothing, so no
        // context is needed.
        platform::gdi::Rect measured{10, 26, 470, 104};
        platform::gdi::DrawText(nullptr, font.get(), c.text, measured,
                                platform::gdi::DT_CENTER | platform::gdi::DT_WORDBREAK | platform::gdi::DT_NOPREFIX |
                                    platform::gdi::DT_CALCRECT,
                                kText);
        const int width = measured.right - measured.left;
        // 460 is the width between the margins, 470 - 10. A text 200 wide would start at 10 + 130
        // = 140 and end at column 339.
        const int left = 10 + (460 - width) / 2;
        // A few pixels of slack, as a letter's ink need not fill its measured box to the edge.
        EXPECT_NEAR(first, left, 3) << "state " << c.state;
        EXPECT_NEAR(last, left + width - 1, 3) << "state " << c.state;
        EXPECT_TRUE(Has(*surface, kText)) << "state " << c.state;
        EXPECT_FALSE(Has(*surface, kHighlight));
    }
}

TEST_F(ItemPainterTest, SelectionAndTheItemsOwnColours)
{
    ItemLookNow now;
    now.state = Trelin::Today::kStateTapToLaunch;
    now.text = &TextTable::Row(0);
    now.lineHeight = 26;
    now.selected = true;
    auto surface = Paint(now);
    // Selection replaces the text colour entirely: no pixel of the normal one may remain.
    EXPECT_TRUE(Has(*surface, kHighlight));
    EXPECT_FALSE(Has(*surface, kText));

    // Without the home screen's watermark: the item's own background and colours.
    now.look.useTodayWatermark = false;
    // None of these colours is one that Home hands out, so finding them proves they came from the
    // item's own look.
    now.look.backgroundColor = RGB(0, 128, 0);
    now.look.normalTextColor = RGB(255, 0, 0);
    now.look.highlightTextColor = RGB(0, 0, 255);
    now.selected = false;
    surface = Paint(now);
    // The corner lies outside the text's margins, so it shows bare background.
    EXPECT_EQ(surface->At(0, 0), Dib::To565(RGB(0, 128, 0)));
    EXPECT_TRUE(Has(*surface, RGB(255, 0, 0)));
    EXPECT_FALSE(Has(*surface, kWatermark));
}

} // namespace
