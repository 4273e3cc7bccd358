/*
 * Runs the home screen: it loads the enabled items, stacks them as rows in the work area, passes
 * taps, keys and selection to them and draws the result into the desktop's pixels. Reload builds
 * m_items from the registry and Layout derives m_rows from m_items, so the rows must be laid out
 * again when the items or their heights change. Items talk back by messages to the host's window,
 * which WindowProc hands to Handle. Finished paints and registry changes are posted there too, so
 * they are handled from the message loop and not inside the callback.
 */
#include "platform/today/TodayHost.h"

#include "platform/clock/LocalTime.h"
#include "platform/clock/LocaleFormat.h"
#include "platform/debug/DebugOutput.h"
#include "platform/gdi/TextDraw.h"
#include "platform/registry/RegistryApi.h"
#include "platform/text/Utf.h"
#include "platform/today/HomeLook.h"
#include "platform/today/ItemPainting.h"
#include "platform/window/Desktop.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTable.h"

#include <algorithm>
#include <utility>
#include <cstring>

namespace platform::today {
namespace {

namespace window = platform::window;
namespace registry = platform::registry;
using platform::gdi::Rect;

// The host's own messages: an item finished painting (wParam its window), and the
// registry changed under the items.
constexpr window::UINT kItemPainted = window::WM_USER + 200;
constexpr window::UINT kReload = window::WM_USER + 201;
// The item's state, as a plug-in answers it (for the log).
constexpr window::UINT kQueryState = window::WM_USER + 1;

void Log(const std::string &text)
{
    platform::debug::Write(platform::text::FromUtf8("[today-host] " + text + "\n"));
}

// The right and bottom edges lie outside, so two rows that touch never both claim a point.
bool Inside(const Rect &rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

} // namespace

// One enabled item. An item the host draws itself keeps module and window null and attached false;
// Load fills these in for a plug-in's item.
struct TodayHost::Item {
    HomeItemSetting setting;
    std::shared_ptr<platform::process::Module> module;
    LibraryMainFunction libraryMain = nullptr;
    InitializeCustomItemFunction initialize = nullptr;
    // The plug-in is given this record's address, so an Item must not move in memory while loaded;
    // m_items therefore holds pointers, and a Reload moves only those.
    TodayListItem record;
    HWND window = nullptr;
    // The library has accepted DLL_PROCESS_ATTACH, or has no main function to ask, so Unload owes
    // it a detach.
    bool attached = false;
    // The state last written to the log; -1 until the item has answered with another one.
    window::LRESULT loggedState = -1;
};

TodayHost::TodayHost(HostOptions options) : m_options(std::move(options)) {}

// The watches go first, as their callback posts to m_window. The items follow while the host's
// window they were made for still exists, and that window goes last.
TodayHost::~TodayHost()
{
    for (const registry::Notification watch : m_watches)
        registry::CloseNotification(watch);
    m_watches.clear();
    for (auto &item : m_items)
        Unload(*item);
    m_items.clear();
    // The painter, the input filter and the listener all capture this object but are held
    // elsewhere, so they must be removed before it goes.
    if (m_options.onScreen) {
        window::Desktop::Instance().RemovePainter(m_painter);
        window::Desktop::Instance().RemoveInputFilter(m_filter);
    }
    ItemPainting::SetListener(nullptr);
    m_scheduler.reset();
    m_readiness.reset();
    if (m_window)
        window::DestroyWindow(m_window);
}

// Sets up the window, then the desktop, then the listener, and only then loads the items, which
// may paint or send messages as soon as they exist. On failure the reason is stored if error is
// given, and a window already made is left to the destructor.
bool TodayHost::Start(std::string *error)
{
    Screen::Configure(m_options.screen);
    window::RegisterClass(kWindowClass, &TodayHost::WindowProc);
    window::WindowOptions options;
    options.title = u"Today";
    m_window = window::CreateWindow(kWindowClass, options);
    if (!m_window) {
        if (error)
            *error = "TodayHost::Start: the home screen's window cannot be made";
        return false;
    }
    // Until this is set, WindowProc passes messages on to DefWindowProc, so those sent during the
    // window's creation do not reach the host.
    window::SetWindowUserData(m_window, reinterpret_cast<intptr_t>(this));
    if (m_options.onScreen) {
        window::Desktop &desktop = window::Desktop::Instance();
        if (!desktop.Create(u"Today")) {
            if (error)
                *error = "TodayHost::Start: no display for the desktop (is DISPLAY set?)";
            return false;
        }
        m_painter = desktop.AddPainter([this](uint32_t *pixels, int stride, int, int) { Compose(pixels, stride); });
        m_filter = desktop.AddInputFilter([this](const window::DesktopInput &input) {
            using Kind = window::DesktopInput::Kind;
            const Rect work = Screen::WorkArea();
            switch (input.kind) {
            // A press counts only in the work area, but a release is taken anywhere, so an item
            // that was pressed gets its button-up even when the pointer has left the area.
            case Kind::MouseDown: return Inside(work, input.x, input.y) && Press(input.x, input.y);
            case Kind::MouseUp: return Release(input.x, input.y);
            case Kind::MouseMove: return Inside(work, input.x, input.y);
            case Kind::KeyDown: return (input.key == VK_UP || input.key == VK_DOWN) && Key(input.key);
            default: return false;
            }
        });
    }
    ItemPainting::SetListener([this](HWND item) {
        // Painting happens on this thread; the rest follows after the paint is over.
        window::PostMessage(m_window, kItemPainted, reinterpret_cast<uintptr_t>(item), 0);
    });
    if (m_options.signalReady)
        SignalReady();
    if (m_options.runScheduler)
        m_scheduler = std::make_unique<platform::power::SchedulerWatch>();
    Reload();
    Watch();
    return true;
}

// Further calls do nothing, as m_readiness is kept until the destructor.
void TodayHost::SignalReady()
{
    if (!m_readiness) {
        m_readiness = std::make_unique<DeviceReadiness>();
        Log(m_readiness->Complete() ? "the device is up" : "the device came up only in part");
    }
}

// Watches the date switch and the "Enabled" value of the items the registry lists at the time of
// the call. A watch that cannot be set is passed over without an error.
void TodayHost::Watch()
{
    // The callback only posts, so Reload runs from the host's message loop and reads all the
    // settings afresh.
    auto reload = [this](registry::Notification, uintptr_t, const uint8_t *, uint32_t) {
        window::PostMessage(m_window, kReload, 0, 0);
    };
    registry::Notification watch = 0;
    if (registry::NotifyCallback(registry::HKEY_LOCAL_MACHINE, kTodayKey, u"Date", reload, 0, watch) ==
        registry::ERROR_SUCCESS)
        m_watches.push_back(watch);
    for (const HomeItemSetting &item : ReadHomeSettings().items) {
        if (registry::NotifyCallback(registry::HKEY_LOCAL_MACHINE, std::u16string(kTodayItemsKey) + u"\\" + item.name,
                                     u"Enabled", reload, 0, watch) == registry::ERROR_SUCCESS)
            m_watches.push_back(watch);
    }
}

// Brings the items in line with the registry while those that stay keep their windows. With A and
// B loaded and the settings now enabling B and C, A is unloaded, B is moved over as it is and C is
// loaded; the new list takes the order of the settings.
void TodayHost::Reload()
{
    const HomeSettings settings = ReadHomeSettings();
    m_showDate = settings.showDate;
    // Items switched off or gone lose their windows and libraries first.
    for (auto &item : m_items) {
        auto now = std::find_if(settings.items.begin(), settings.items.end(),
                                [&](const HomeItemSetting &s) { return s.name == item->setting.name; });
        if (now == settings.items.end() || !now->enabled)
            Unload(*item);
    }
    // This also drops the items the host draws itself, which have neither a library nor a window.
    // They are made anew below and lose nothing, as they hold only their setting.
    std::erase_if(m_items, [](const auto &item) { return !item->attached && !item->window; });
    std::vector<std::unique_ptr<Item>> items;
    for (const HomeItemSetting &setting : settings.items) {
        if (!setting.enabled)
            continue;
        // Moving an item out leaves a null pointer in m_items, so the pointer is tested before the
        // name is read.
        auto kept = std::find_if(m_items.begin(), m_items.end(),
                                 [&](const auto &item) { return item && item->setting.name == setting.name; });
        if (kept != m_items.end()) {
            (*kept)->setting.order = setting.order;
            items.push_back(std::move(*kept));
            continue;
        }
        auto item = std::make_unique<Item>();
        item->setting = setting;
        // An item without a library is drawn by the host and needs no loading. One that fails to
        // load is left out of the list, so the next Reload tries it again.
        if (setting.library.empty() || Load(*item))
            items.push_back(std::move(item));
    }
    m_items = std::move(items);
    // Rows may have shifted, and the old index could now mean another row.
    m_selected = -1;
    Layout();
    Changed();
}

// Finds the library's functions, attaches, then has the item make its window. A failure at any
// step is logged and undone, and the answer is false.
bool TodayHost::Load(Item &item)
{
    const std::string name = platform::text::ToUtf8(item.setting.name);
    // Functions linked into the program stand in for the library of every plug-in item; the module
    // then stays null and so does the handle passed to them.
    if (m_options.linkedInitialize) {
        item.libraryMain = m_options.linkedLibraryMain;
        item.initialize = m_options.linkedInitialize;
    } else {
        std::string error;
        item.module = platform::process::Module::Load(item.setting.library, &error);
        if (!item.module) {
            Log("item \"" + name + "\": cannot load " + platform::text::ToUtf8(item.setting.library) + ": " + error);
            return false;
        }
        // The main function is optional and may be null; without the initialize function the item
        // cannot be used.
        item.libraryMain = reinterpret_cast<LibraryMainFunction>(item.module->Symbol(kLibraryMainExport));
        item.initialize = reinterpret_cast<InitializeCustomItemFunction>(item.module->Symbol(kInitializeCustomItemExport));
        if (!item.initialize) {
            Log("item \"" + name + "\": its library has no " + kInitializeCustomItemExport);
            item.module.reset();
            return false;
        }
    }
    void *module = item.module ? item.module->Handle() : nullptr;
    // A library that refuses gets no DLL_PROCESS_DETACH, since attached is not yet set.
    if (item.libraryMain && !item.libraryMain(module, DLL_PROCESS_ATTACH, nullptr)) {
        Log("item \"" + name + "\": its library refused to load");
        item.module.reset();
        return false;
    }
    item.attached = true;
    item.record = TodayListItem{};
    // One element is left for the terminating zero, which the fresh record already holds; a longer
    // name is cut off there.
    const size_t length = std::min(item.setting.name.size(), std::size(item.record.name) - 1);
    std::copy_n(item.setting.name.begin(), length, item.record.name);
    const size_t libraryLength = std::min(item.setting.library.size(), std::size(item.record.library) - 1);
    std::copy_n(item.setting.library.begin(), libraryLength, item.record.library);
    item.record.order = item.setting.order;
    item.record.enabled = 1;
    item.record.module = module;
    // The item may write to the record during this call; Layout takes the row's height from it.
    item.window = item.initialize(&item.record, m_window);
    item.record.window = item.window;
    if (!item.window) {
        Log("item \"" + name + "\": no window");
        // The library is already attached, so Unload tells it to detach before letting it go.
        Unload(item);
        return false;
    }
    Log("item \"" + name + "\" loaded, " + std::to_string(item.record.height) + " pixels high");
    return true;
}

// Undoes whatever part of Load was done, and a second call finds nothing left to do. The module is
// released last, because the window's destruction and the detach may still run the library's code.
void TodayHost::Unload(Item &item)
{
    if (item.window) {
        // The member is cleared before the window is destroyed, so ItemOf no longer finds the item
        // if a message arrives meanwhile.
        const HWND gone = item.window;
        item.window = nullptr;
        window::DestroyWindow(gone);
        // Forgotten only after the destruction, so that a paint during it leaves no surface
        // behind.
        ItemPainting::Forget(gone);
    }
    if (item.attached) {
        item.attached = false;
        if (item.libraryMain)
            item.libraryMain(item.module ? item.module->Handle() : nullptr, DLL_PROCESS_DETACH, nullptr);
        Log("item \"" + platform::text::ToUtf8(item.setting.name) + "\" unloaded");
    }
    item.module.reset();
}

// Stacks the rows without gaps from the top of the work area, each starting where the one before
// ends. The stack may run past the bottom; Compose clips it. The order follows m_items, so a new
// layout after a height change leaves m_selected on the same row.
void TodayHost::Layout()
{
    const Rect work = Screen::WorkArea();
    m_rows.clear();
    int y = work.top;
    if (m_showDate) {
        // The empty name marks the date row, which Compose fills with today's date.
        m_rows.push_back(Row{u"", false, nullptr, {work.left, y, work.right, y + kRowHeight}});
        y += kRowHeight;
    }
    for (const auto &item : m_items) {
        // The height comes from the plug-in; a negative one counts as 0, and Compose passes over
        // such a row.
        const int height = item->window ? std::max(0, int(item->record.height)) : kRowHeight;
        m_rows.push_back(Row{item->setting.name, item->window != nullptr, item->window,
                             {work.left, y, work.right, y + height}});
        if (item->window) {
            int width = 0, current = 0;
            window::WindowTable::Window record;
            if (window::WindowTable::Instance().Get(item->window, record)) {
                width = record.width;
                current = record.height;
            }
            // The size is written only when it differs; a window the table does not know counts as
            // 0 by 0.
            if (width != work.right - work.left || current != height)
                window::WindowTable::Instance().SetSize(item->window, work.right - work.left, height);
        }
        y += height;
    }
}

void TodayHost::Changed()
{
    if (m_options.onScreen)
        window::Desktop::Instance().Invalidate();
}

// Null for a window that belongs to no current item, as when a posted kItemPainted arrives after
// its item was unloaded.
TodayHost::Item *TodayHost::ItemOf(HWND handle)
{
    for (auto &item : m_items)
        if (item->window && item->window == handle)
            return item.get();
    return nullptr;
}

const TodayHost::Item *TodayHost::Find(std::u16string_view name) const
{
    for (const auto &item : m_items)
        if (item->setting.name == name)
            return item.get();
    return nullptr;
}

// Follows up a finished paint: the item may change its record, which calls for a new layout, and
// the desktop is then drawn again.
void TodayHost::ItemPainted(HWND handle)
{
    Item *item = ItemOf(handle);
    if (!item)
        return;
    // The item may want another height now.
    if (window::SendMessage(handle, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<uintptr_t>(&item->record), 0))
        Layout();
    // Only a change of state is logged, so repeated paints do not fill the log.
    const window::LRESULT state = window::SendMessage(handle, kQueryState, 0, 0);
    if (state != item->loggedState) {
        item->loggedState = state;
        Log("item \"" + platform::text::ToUtf8(item->setting.name) + "\" shows state " + std::to_string(state));
    }
    Changed();
}

window::LRESULT TodayHost::WindowProc(HWND handle, window::UINT message, window::WPARAM wParam, window::LPARAM lParam)
{
    auto *host = reinterpret_cast<TodayHost *>(window::GetWindowUserData(handle));
    if (!host)
        return window::DefWindowProc(handle, message, wParam, lParam);
    return host->Handle(message, wParam, lParam);
}

window::LRESULT TodayHost::Handle(window::UINT message, window::WPARAM wParam, window::LPARAM lParam)
{
    switch (message) {
    case TODAYM_GETCOLOR:
        if (wParam == TODAYCOLOR_TEXT)
            return window::LRESULT(HomeLook::kTextColor);
        if (wParam == TODAYCOLOR_HIGHLIGHTEDTEXT)
            return window::LRESULT(HomeLook::kHighlightedTextColor);
        return 0;
    case TODAYM_DRAWWATERMARK: {
        const auto *info = reinterpret_cast<const TodayDrawWatermarkInfo *>(lParam);
        // A context without a target, such as the one Screen::Context makes, has nothing to draw
        // on and is answered with 0.
        if (!info || !info->context || !info->context->Target())
            return 0;
        // Used for a window that has no row yet, as when an item draws while it is still being
        // loaded.
        int top = Screen::WorkArea().top;
        for (const Row &row : m_rows)
            if (row.window && row.window == info->window)
                top = row.rect.top;
        // The rectangle is in the item's own coordinates; the row's top places it on the desktop,
        // so the item's background joins up with the one Compose draws around it.
        HomeLook::FillBackground(*info->context->Target(), info->rect, top);
        return 1;
    }
    case TODAYM_TOOKSELECTION:
        // The item reports that it has taken the selection, so it is not asked again; Select only
        // tells the previous row that it has lost it.
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].window && m_rows[i].window == reinterpret_cast<HWND>(wParam))
                Select(int(i), 0);
        return 0;
    case window::WM_SETTINGCHANGE:
        if (wParam == SETTINGCHANGE_TODAY_ITEMS)
            Reload();
        return 0;
    case kItemPainted:
        ItemPainted(reinterpret_cast<HWND>(wParam));
        return 0;
    case kReload:
        Reload();
        return 0;
    default:
        return window::DefWindowProc(m_window, message, wParam, lParam);
    }
}

std::vector<TodayHost::Row> TodayHost::Rows() const
{
    return m_rows;
}

HWND TodayHost::ItemWindow(std::u16string_view name) const
{
    const Item *item = Find(name);
    return item ? item->window : nullptr;
}

const TodayListItem *TodayHost::ListItem(std::u16string_view name) const
{
    const Item *item = Find(name);
    // The pointer leads into the host's own item and is valid only until that item is unloaded.
    return item && item->window ? &item->record : nullptr;
}

// False for an item the host draws itself, even while its row is shown.
bool TodayHost::IsLoaded(std::u16string_view name) const
{
    const Item *item = Find(name);
    return item && item->attached;
}

// For the date row the answer is true with an empty name; when nothing is selected, name is left
// as it was.
bool TodayHost::Selected(std::u16string &name) const
{
    if (m_selected < 0 || size_t(m_selected) >= m_rows.size())
        return false;
    name = m_rows[size_t(m_selected)].name;
    return true;
}

int TodayHost::RowAt(int x, int y) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (Inside(m_rows[i].rect, x, y))
            return int(i);
    return -1;
}

// Moves the selection without asking the new row, which is up to the caller. Choosing the selected
// row again does nothing, so an item is not told that it lost the selection to itself.
void TodayHost::Select(int row, uintptr_t key)
{
    if (row == m_selected)
        return;
    if (m_selected >= 0 && size_t(m_selected) < m_rows.size() && m_rows[size_t(m_selected)].window)
        window::SendMessage(m_rows[size_t(m_selected)].window, WM_TODAYCUSTOM_LOSTSELECTION, key, 0);
    m_selected = row;
    Changed();
}

// A plug-in's window gets the button message and decides for itself whether to take the selection,
// which it reports with TODAYM_TOOKSELECTION. A row the host draws is selected at once. Positions
// are made relative to the row: y = 130 in a row that starts at 100 is sent as 30.
bool TodayHost::Press(int x, int y)
{
    const int row = RowAt(x, y);
    m_pressed = row;
    // A press on the bare background counts as handled too, but leaves no row pressed.
    if (row < 0)
        return true;
    const Row &at = m_rows[size_t(row)];
    if (at.window)
        window::PostMessage(at.window, window::WM_LBUTTONDOWN, window::MK_LBUTTON,
                            window::MakePointParam(x - at.rect.left, y - at.rect.top));
    else
        Select(row, 0);
    return true;
}

bool TodayHost::Release(int x, int y)
{
    // Taking the index and clearing it together gives each press at most one release. The release
    // goes to the row that was pressed and not the one under the pointer; the range check covers
    // rows that a Reload has removed in between.
    const int row = std::exchange(m_pressed, -1);
    if (row < 0 || size_t(row) >= m_rows.size())
        return false;
    const Row &at = m_rows[size_t(row)];
    if (at.window)
        window::PostMessage(at.window, window::WM_LBUTTONUP, 0,
                            window::MakePointParam(x - at.rect.left, y - at.rect.top));
    return true;
}

// False when the point meets no row: Press then leaves m_pressed at -1, and Release reports it.
bool TodayHost::Tap(int x, int y)
{
    return Press(x, y) && Release(x, y);
}

// Offers the selection to one row after another in the key's direction until one takes it; rows
// the host draws accept without being asked.
bool TodayHost::Key(uintptr_t key)
{
    if (key != VK_UP && key != VK_DOWN)
        return false;
    const int step = key == VK_DOWN ? 1 : -1;
    const int count = int(m_rows.size());
    // With three rows and no selection, down starts at row 0 and up at row 2; from row 1, down
    // goes on to row 2. There is no wrapping round at the ends.
    for (int row = m_selected < 0 ? (step > 0 ? 0 : count - 1) : m_selected + step; row >= 0 && row < count;
         row += step) {
        // An item may refuse the selection; the next one is offered it.
        if (m_rows[size_t(row)].window &&
            !window::SendMessage(m_rows[size_t(row)].window, WM_TODAYCUSTOM_RECEIVEDSELECTION, key, 0))
            continue;
        // Only now, with a new row found, does the old one lose the selection.
        Select(row, key);
        return true;
    }
    // No row took the selection, so it stays where it was; the key still counts as handled.
    return true;
}

// Draws the background over the whole work area first and the rows on top of it. The pixels must
// cover the full desktop, as they are addressed by desktop row and column, and the stride counts
// pixels. Nothing outside the work area is written.
void TodayHost::Compose(uint32_t *pixels, int stride) const
{
    const Rect work = Screen::WorkArea();
    for (int y = work.top; y < work.bottom; ++y) {
        const uint32_t color = HomeLook::ToXrgb(HomeLook::Background(y));
        std::fill(pixels + size_t(y) * size_t(stride) + size_t(work.left),
                  pixels + size_t(y) * size_t(stride) + size_t(work.right), color);
    }
    auto font = Screen::SystemFont();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        const int height = row.rect.bottom - row.rect.top;
        if (height <= 0)
            continue;
        if (row.window) {
            if (!window::IsWindowVisible(row.window))
                continue;
            // There is no surface until the window has painted for the first time; the background
            // stays visible there.
            if (auto surface = ItemPainting::Snapshot(row.window))
                HomeLook::Copy(*surface, pixels, stride, row.rect.left, row.rect.top, work);
            continue;
        }
        // Rows the home screen draws itself: the date, and items by their names.
        auto surface = platform::gdi::Dib::Create(row.rect.right - row.rect.left, height);
        if (!surface)
            continue;
        Rect all{0, 0, surface->Width(), height};
        // Only rows the host draws get the selection colour here; a plug-in's window shows its
        // selection in its own painting.
        if (int(i) == m_selected)
            surface->Fill(all, HomeLook::kSelectionColor);
        else
            HomeLook::FillBackground(*surface, all, row.rect.top);
        std::u16string text = row.name;
        if (text.empty())
            text = platform::clock::FormatDate(platform::clock::GetLocalTime(), platform::clock::kDateLongDate, nullptr);
        Rect textRect{12, 0, all.right - 12, height};
        if (font)
            platform::gdi::DrawText(surface.get(), font.get(), text, textRect,
                                    platform::gdi::DT_VCENTER | platform::gdi::DT_SINGLELINE |
                                        platform::gdi::DT_END_ELLIPSIS | platform::gdi::DT_NOPREFIX,
                                    HomeLook::kTextColor);
        HomeLook::Copy(*surface, pixels, stride, row.rect.left, row.rect.top, work);
    }
}

// Compose addresses pixels by desktop row, so it is given a buffer of the full desktop, and the
// work area is cut out afterwards: desktop row 52 becomes row 0 of the result.
std::vector<uint32_t> TodayHost::ComposeWorkArea() const
{
    const int width = window::kDesktopWidth;
    std::vector<uint32_t> desktop(size_t(width) * window::kDesktopHeight, 0);
    Compose(desktop.data(), width);
    const Rect work = Screen::WorkArea();
    return std::vector<uint32_t>(desktop.begin() + ptrdiff_t(work.top) * width,
                                 desktop.begin() + ptrdiff_t(work.bottom) * width);
}

// Dispatches this thread's messages until done answers true, the time is up or the message loop
// ends. The deadline is looked at between messages, so a slow handler can overrun it.
bool TodayHost::RunUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A short timer of this thread bounds each wait, so the condition is looked at
    // again even when nothing arrives for this thread.
    const uintptr_t timer = window::SetTimer(nullptr, 0, 10, nullptr);
    bool met = done();
    while (!met && std::chrono::steady_clock::now() < deadline) {
        window::Message message;
        if (window::GetMessage(message) <= 0)
            break;
        window::DispatchMessage(message);
        met = done();
    }
    window::KillTimer(nullptr, timer);
    // The condition gets one last look, as the loop may have ended without testing it again.
    return met || done();
}

// A quit message ends the loop with 0 and its wParam becomes the result; a failure of GetMessage
// is negative and gives 1.
int TodayHost::Run()
{
    window::Message message;
    int result;
    while ((result = window::GetMessage(message)) > 0)
        window::DispatchMessage(message);
    return result == 0 ? int(message.wParam) : 1;
}

} // namespace platform::today
