/*
 * Draws the item in one pass from back to front: background, then logo, then text, since each step
 * covers what lies beneath. Paint works from the ItemLookNow it is given and reads neither
 * settings nor shared state, so one picture cannot mix two states. In watermark mode it sends
 * messages to the parent window and waits for the answers.
 */
#include "today/ItemPainter.h"

#include "platform/gdi/SystemColor.h"
#include "platform/today/ItemPainting.h"
#include "platform/today/TodayTypes.h"
#include "platform/window/Window.h"
#include "today/ItemShared.h"

namespace Trelin::Today {

namespace today = platform::today;
namespace window = platform::window;
using platform::gdi::Rect;

namespace {

constexpr uint32_t kColorWindow = 5; // the system colour of window backgrounds

} // namespace

// The result points into the row or at a literal, so the row must outlive its use. An ended shell
// shows the same text as one waiting for a tap.
const char16_t *ItemPainter::TextFor(int state, const TextRow &row)
{
    switch (state) {
    case kStateTapToLaunch:
    case kStateEnded: return row.tap;
    case kStateLaunching: return row.launching;
    case kStateFailed: return row.failure;
    default: return u"";
    }
}

// With a line height of 20 this gives 20 + 92 + 185 + 20 = 317 with the logo, and 20 without. The
// first two terms must match the logo's top in Paint.
int ItemPainter::TextTop(int lineHeight, bool logo)
{
    return logo ? lineHeight + 92 + kLogoSide + lineHeight : lineHeight;
}

// The 92 is half of kLogoSide, rounded down. A width of 480 gives 460 / 2 - 92 = 138; below 204
// the result is negative and the logo starts outside the item.
int ItemPainter::LogoLeft(int clientWidth)
{
    return (clientWidth - 20) / 2 - 92;
}

void ItemPainter::Paint(window::HWND item, today::DeviceContext &context, const ItemLookNow &now)
{
    Rect rect;
    today::ItemPainting::GetClientRect(item, rect);
    platform::gdi::COLORREF selectedColor, normalColor;
    if (now.look.useTodayWatermark) {
        const window::HWND parent = window::GetParent(item);
        today::TodayDrawWatermarkInfo info{&context, rect, item};
        // An answer of 0 means the parent drew nothing, so a plain fill keeps old pixels from
        // showing through.
        if (!window::SendMessage(parent, today::TODAYM_DRAWWATERMARK, 0, reinterpret_cast<window::LPARAM>(&info)))
            context.FillRect(rect, platform::gdi::GetSysColor(platform::gdi::SYS_COLOR_INDEX_FLAG | kColorWindow));
        selectedColor = platform::gdi::COLORREF(
            window::SendMessage(parent, today::TODAYM_GETCOLOR, today::TODAYCOLOR_HIGHLIGHTEDTEXT, 0));
        normalColor =
            platform::gdi::COLORREF(window::SendMessage(parent, today::TODAYM_GETCOLOR, today::TODAYCOLOR_TEXT, 0));
    } else {
        context.FillRect(rect, now.look.backgroundColor);
        selectedColor = now.look.highlightTextColor;
        normalColor = now.look.normalTextColor;
    }
    // Taken before the margins narrow the rectangle, because LogoLeft expects the full width.
    const int clientWidth = rect.right - rect.left;
    rect.left += kMargin;
    rect.right -= kMargin;
    const char16_t *text = now.text ? TextFor(now.state, *now.text) : u"";
    const int oldMode = context.SetBkMode(today::TRANSPARENT);
    // Black is the transparent colour of the blit, so black pixels of the logo let the background
    // through.
    if (now.logo)
        context.TransparentBlit(LogoLeft(clientWidth), now.lineHeight + 92, kLogoSide, kLogoSide, *now.logo, 0, 0,
                                platform::gdi::RGB(0, 0, 0));
    // The client rectangle starts at the top, so both starts count from 0.
    Rect textRect{rect.left, TextTop(now.lineHeight, now.logo != nullptr), rect.right, rect.bottom};
    const platform::gdi::COLORREF oldColor = context.SetTextColor(now.selected ? selectedColor : normalColor);
    context.DrawText(text, textRect, platform::gdi::DT_CENTER | platform::gdi::DT_WORDBREAK | platform::gdi::DT_NOPREFIX);
    // The context belongs to the caller, who gets its text colour and background mode back as they
    // were.
    context.SetTextColor(oldColor);
    context.SetBkMode(oldMode);
}

} // namespace Trelin::Today
