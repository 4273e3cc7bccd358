/*
 * Makes each menu bar an ordinary window whose labels live in the process-wide MenuBarStrip, filed
 * under the window's handle. CreateMenuBar makes the window and then adds its record; from then on
 * the window procedure turns label messages into SetText and WM_DESTROY into Remove, so the record
 * ends with the window. Reading a label goes straight to the strip and sends no message.
 */
#include "platform/shell/MenuBar.h"

#include "platform/shell/MenuBarStrip.h"
#include "platform/window/Window.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/WindowTable.h"

#include <mutex>

namespace platform::shell {
namespace window = platform::window;
namespace {

constexpr char16_t kMenuBarClass[] = u"menu_worker";
// The record's size as the platform gives it, whatever this build's pointers take.
constexpr uint32_t kButtonInfoSize = 32;

window::LRESULT MenuBarProc(HWND bar, UINT message, window::WPARAM wParam, window::LPARAM lParam)
{
    if (message == TB_SETBUTTONINFO) {
        const auto *info = reinterpret_cast<const TBBUTTONINFO *>(lParam);
        if (!info || info->cbSize != kButtonInfoSize || !(info->dwMask & TBIF_TEXT) || !info->pszText)
            return 0;
        // The button is picked by the low 32 bits of wParam; idCommand in the structure is not
        // read.
        return MenuBarStrip::Instance().SetText(bar, static_cast<uint32_t>(wParam), info->pszText) ? 1 : 0;
    }
    if (message == window::WM_DESTROY)
        MenuBarStrip::Instance().Remove(bar);
    return window::DefWindowProc(bar, message, wParam, lParam);
}

} // namespace

HWND CreateMenuBar(HWND parent, const std::vector<MenuBarButton> &buttons)
{
    auto queue = window::WindowTable::Instance().QueueOf(parent);
    if (!queue || !queue->IsCurrentThread())
        return nullptr;
    static std::once_flag registered;
    std::call_once(registered, [] { window::RegisterClass(kMenuBarClass, MenuBarProc); });
    const HWND bar = window::CreateWindow(kMenuBarClass, {.title = u"", .owner = parent});
    if (!bar)
        return nullptr;
    MenuBarStrip::Bar record;
    record.bar = bar;
    record.parent = parent;
    for (const MenuBarButton &button : buttons) {
        if (record.count == 2)
            break;
        record.buttons[record.count++] = button;
    }
    // Added only once the handle exists, because the strip finds a record by it; a failed creation
    // leaves no record.
    MenuBarStrip::Instance().Add(record);
    return bar;
}

std::u16string MenuBarButtonText(HWND menuBar, uint32_t command)
{
    std::u16string text;
    MenuBarStrip::Instance().Text(menuBar, command, text);
    return text;
}

} // namespace platform::shell
