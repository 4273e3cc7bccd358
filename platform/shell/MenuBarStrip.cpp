/*
 * Keeps the menu bars' records, draws the active one into the desktop's pixels, and turns clicks
 * and F1/F2 into WM_COMMAND posts. Painting and input both ask Active, which copies the chosen
 * record out, so drawing and posting run without the lock. The mutex guards the records and the
 * press in progress; changes to the records release it before asking the desktop for a repaint.
 * Nothing shows or reacts until Attach has hooked the strip into the desktop.
 */
#include "platform/shell/MenuBarStrip.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/TextDraw.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTable.h"

#include <algorithm>

namespace platform::shell {
namespace window = platform::window;
namespace gdi = platform::gdi;
namespace {

// Written as 0xRRGGBB; Paint splits them into channels for gdi::RGB.
constexpr uint32_t kStripColour = 0x202428;
constexpr uint32_t kDividerColour = 0x50565C;
constexpr gdi::COLORREF kLabelColour = gdi::RGB(255, 255, 255);
constexpr int kLabelMargin = 10;

constexpr window::WPARAM kF1 = 0x70;
constexpr window::WPARAM kF2 = 0x71;

// Made on the first call and kept for the life of the process. The stock font stands in when the
// named face cannot be made.
std::shared_ptr<gdi::Font> LabelFont()
{
    static std::shared_ptr<gdi::Font> font = [] {
        gdi::LogFont description;
        description.height = -20;
        description.weight = gdi::FW_BOLD;
        description.faceName = u"DejaVu Sans";
        auto made = gdi::Font::Create(description);
        return made ? made : gdi::Font::Stock();
    }();
    return font;
}

} // namespace

MenuBarStrip &MenuBarStrip::Instance()
{
    // Never deleted, so the painter and filter held by the desktop can still reach it while
    // statics are destroyed at exit.
    static MenuBarStrip *strip = new MenuBarStrip;
    return *strip;
}

void MenuBarStrip::Attach()
{
    // Opened now, while the desktop is still hidden, rather than at its first paint.
    LabelFont();
    window::Desktop &desktop = window::Desktop::Instance();
    desktop.AddPainter([](uint32_t *pixels, int stride, int width, int height) {
        Instance().Paint(pixels, stride, width, height);
    });
    desktop.AddInputFilter([](const window::DesktopInput &input) { return Instance().OnInput(input); });
}

void MenuBarStrip::Add(const Bar &bar)
{
    {
        std::lock_guard lock(m_mutex);
        m_bars.push_back(bar);
    }
    window::Desktop::Instance().Invalidate();
}

void MenuBarStrip::Remove(HWND bar)
{
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_bars, [bar](const Bar &entry) { return entry.bar == bar; });
    }
    window::Desktop::Instance().Invalidate();
}

bool MenuBarStrip::SetText(HWND bar, uint32_t command, std::u16string_view text)
{
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find_if(m_bars.begin(), m_bars.end(), [bar](const Bar &entry) { return entry.bar == bar; });
        if (found == m_bars.end())
            return false;
        MenuBarButton *button = nullptr;
        for (int i = 0; i < found->count; ++i) {
            if (found->buttons[i].command == command)
                button = &found->buttons[i];
        }
        if (!button)
            return false;
        button->text = text;
    }
    window::Desktop::Instance().Invalidate();
    return true;
}

// On failure out is left untouched, which is how MenuBarButtonText comes to answer an empty
// string.
bool MenuBarStrip::Text(HWND bar, uint32_t command, std::u16string &out) const
{
    std::lock_guard lock(m_mutex);
    for (const Bar &entry : m_bars) {
        if (entry.bar != bar)
            continue;
        for (int i = 0; i < entry.count; ++i) {
            if (entry.buttons[i].command == command) {
                out = entry.buttons[i].text;
                return true;
            }
        }
    }
    return false;
}

// Copies out the last added bar whose parent is the active window, or simply the last added bar
// when no parent matches. False only when there are no bars.
bool MenuBarStrip::Active(Bar &out, int &top) const
{
    {
        // Asking for the active window reads the desktop's shared record: not when
        // no bar is up.
        std::lock_guard lock(m_mutex);
        if (m_bars.empty())
            return false;
    }
    const HWND active = window::GetActiveWindow();
    {
        std::lock_guard lock(m_mutex);
        // Tested again because the lock was released around GetActiveWindow: the last bar may have
        // gone meanwhile, and back() of an empty vector is undefined.
        if (m_bars.empty())
            return false;
        out = m_bars.back();
        for (const Bar &entry : m_bars) {
            if (entry.parent == active)
                out = entry;
        }
    }
    // The strip lies right below its window on the desktop, else at the desktop's foot.
    window::WindowTable::Window parent;
    top = window::kDesktopHeight - kStripHeight;
    // A parent at y 100 with height 200 puts the strip at row 300. The minimum keeps all 52 rows
    // on the desktop when the parent reaches further down.
    if (window::WindowTable::Instance().Get(out.parent, parent) && parent.onDesktop)
        top = std::min(parent.y + parent.height, window::kDesktopHeight - kStripHeight);
    return true;
}

void MenuBarStrip::Paint(uint32_t *pixels, int stride, int width, int height) const
{
    Bar bar;
    int top = 0;
    // A strip that does not fit between the first and last row is skipped whole, since the copy at
    // the end does no row checks of its own.
    if (!Active(bar, top) || top < 0 || top + kStripHeight > height)
        return;
    // Text is drawn into a Dib, while the desktop hands over raw pixels with their own stride, so
    // the strip is composed apart and then copied row by row.
    auto dib = gdi::Dib::Create(width, kStripHeight);
    if (!dib)
        return;
    dib->Fill({0, 0, width, kStripHeight}, gdi::RGB((kStripColour >> 16) & 0xFF, (kStripColour >> 8) & 0xFF, kStripColour & 0xFF));
    dib->Fill({width / 2, 8, width / 2 + 1, kStripHeight - 8},
              gdi::RGB((kDividerColour >> 16) & 0xFF, (kDividerColour >> 8) & 0xFF, kDividerColour & 0xFF));
    const uint32_t format = gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_END_ELLIPSIS | gdi::DT_NOPREFIX;
    for (int i = 0; i < bar.count; ++i) {
        // At width 480 the labels get columns 10 to 230 and 250 to 470, on either side of the
        // divider at 240.
        gdi::Rect rect = i == 0 ? gdi::Rect{kLabelMargin, 0, width / 2 - kLabelMargin, kStripHeight}
                                : gdi::Rect{width / 2 + kLabelMargin, 0, width - kLabelMargin, kStripHeight};
        gdi::DrawText(dib.get(), LabelFont().get(), bar.buttons[i].text, rect,
                      format | (i == 0 ? gdi::DT_LEFT : gdi::DT_RIGHT), kLabelColour);
    }
    for (int y = 0; y < kStripHeight; ++y) {
        uint32_t *row = pixels + size_t(top + y) * size_t(stride);
        for (int x = 0; x < width; ++x)
            row[x] = gdi::Dib::ToXrgb(dib->At(x, y));
    }
}

// Posts rather than sends, so the desktop's input does not wait for the parent to handle the
// command. An index without a button, such as 1 on a bar with one label, does nothing.
void MenuBarStrip::Press(const Bar &bar, int index) const
{
    if (index < 0 || index >= bar.count)
        return;
    window::PostMessage(bar.parent, window::WM_COMMAND, bar.buttons[index].command,
                        reinterpret_cast<window::LPARAM>(bar.bar));
}

bool MenuBarStrip::OnInput(const window::DesktopInput &input)
{
    using Kind = window::DesktopInput::Kind;
    if (input.kind == Kind::MouseMove) {
        // The strip takes the strokes that begin on it (while its bar is up); a
        // stroke from the page stays the page's wherever it goes. Moves come sixty
        // times a second: one that no stroke of the strip's holds is let through
        // without asking for the active bar.
        std::lock_guard lock(m_mutex);
        if (m_pressed < 0)
            return false;
    }
    Bar bar;
    int top = 0;
    if (!Active(bar, top))
        return false;
    if (input.kind == Kind::KeyDown || input.kind == Kind::KeyUp) {
        if (input.key != kF1 && input.key != kF2)
            return false;
        // Repeats and releases are taken without pressing again, so holding F1 posts one command.
        if (input.kind == Kind::KeyDown && !input.repeat)
            Press(bar, input.key == kF1 ? 0 : 1);
        return true;
    }
    const bool inStrip = input.y >= top && input.y < top + kStripHeight && input.x >= 0 &&
                         input.x < window::kDesktopWidth;
    // With a desktop 480 wide, x 239 is the first button and x 240 the second.
    const int index = input.x < window::kDesktopWidth / 2 ? 0 : 1;
    switch (input.kind) {
    case Kind::MouseMove: {
        std::lock_guard lock(m_mutex);
        return m_pressed >= 0;
    }
    case Kind::MouseDown:
        if (!inStrip)
            return false;
        {
            std::lock_guard lock(m_mutex);
            m_pressed = index;
            // The bar is kept along with the index: another window may become active before the
            // release, and its button must not answer a press made on this one.
            m_pressedBar = bar.bar;
        }
        return true;
    case Kind::MouseUp: {
        int pressed;
        HWND pressedBar;
        {
            std::lock_guard lock(m_mutex);
            pressed = m_pressed;
            pressedBar = m_pressedBar;
            // Cleared whatever the outcome, so a release away from the label ends the stroke
            // without a command and later moves pass through again.
            m_pressed = -1;
            m_pressedBar = nullptr;
        }
        // A click is a press and a release on the same label.
        if (pressed >= 0 && inStrip && pressed == index && pressedBar == bar.bar)
            Press(bar, index);
        // The release goes with its press: one that began on the strip is taken even off it, and
        // one that began on the page is left to the page.
        return pressed >= 0;
    }
    default:
        return false;
    }
}

} // namespace platform::shell
