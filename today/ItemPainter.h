#pragma once
// How the item looks: the home screen's watermark (or the item's own background),
// optionally the logo, and the text of the item's state in the chosen language,
// centred and wrapped below it.
#include "platform/gdi/Dib.h"
#include "platform/today/DeviceContext.h"
#include "platform/window/WindowTypes.h"
#include "today/ItemSettings.h"
#include "today/TextTable.h"

namespace Trelin::Today {

struct ItemLookNow {
    ItemLook look;
    int state = 0;
    const TextRow *text = nullptr;
    const platform::gdi::Dib *logo = nullptr;
    int lineHeight = 0;
    bool selected = false;
};

class ItemPainter {
public:
    static constexpr int kMargin = 10;
    static constexpr int kLogoSide = 185;

    // The text shown in the state (empty in states 0 and 3).
    static const char16_t *TextFor(int state, const TextRow &row);
    // The top of the text: one line below the logo, else one line below the top.
    static int TextTop(int lineHeight, bool logo);
    // The logo's left edge in an item of that width.
    static int LogoLeft(int clientWidth);

    static void Paint(platform::window::HWND window, platform::today::DeviceContext &context, const ItemLookNow &now);
};

} // namespace Trelin::Today
