/*
 * Runs the home-screen item's window: it registers the window class, creates the window, paints it
 * from the shared state and answers its messages. Attach must come first, because Initialize needs
 * the class; Initialize then prepares the events and sizes, creates the window and starts the
 * launcher thread. That thread and the window's thread communicate through m_shared. A new
 * launcher is started only after the old one has been joined, so at most one runs. Destroying the
 * window stops the launcher and clears the stored window, after which Initialize can make another.
 */
#include "today/TodayItem.h"

#include "platform/debug/DebugOutput.h"
#include "platform/process/Program.h"
#include "platform/registry/RegistryApi.h"
#include "platform/today/ImageFile.h"
#include "platform/today/ItemPainting.h"
#include "platform/today/Screen.h"
#include "platform/today/UserLanguage.h"
#include "platform/text/Utf.h"
#include "platform/window/Window.h"
#include "today/HomeScreenKeys.h"
#include "today/ItemPainter.h"
#include "today/Launcher.h"
#include "today/ScreenTakeover.h"
#include "today/ShellCloser.h"
#include "today/TextTable.h"

namespace Trelin::Today {
namespace {

namespace process = platform::process;
namespace today = platform::today;
namespace window = platform::window;

// Window user data: bit 0 is set while the home screen has the item selected.
constexpr intptr_t kSelectedBit = 1;
// The item's state, asked for by anyone with its window.
constexpr window::UINT kGetState = window::WM_USER + 1;

} // namespace

TodayItem &TodayItem::Instance()
{
    static TodayItem *item = new TodayItem; // the launcher thread may look at it until the library goes
    return *item;
}

bool TodayItem::Attach(void *module)
{
    m_module = module;
    platform::registry::SetDWORD(platform::registry::HKEY_LOCAL_MACHINE, kShellKeysKey, u"Flags", 4);
    m_textRow = TextTable::Select(today::UserDefaultUILanguage());
    return window::RegisterClass(kItemWindowClass, &TodayItem::WindowProc);
}

void TodayItem::Detach()
{
    // The shell is closed only when the item is switched off in the settings; an unload with the
    // item still on leaves it running. Close is told not to wait, since waiting could hold up the
    // unload for five seconds.
    if (!ItemSettings::ItemEnabled())
        ShellCloser::Close(false);
    window::UnregisterClass(kItemWindowClass);
    m_shared.restartStart.reset();
    m_shared.restartReady.reset();
    m_shared.restartEnd.reset();
    m_module = nullptr;
}

bool TodayItem::InitTodayItem(platform::gdi::Rect &rect)
{
    m_shared.state = kStateCreated;
    m_shared.stop = process::NamedEvent::Create(u"", false, false);
    m_shared.start3D = process::NamedEvent::Create(k3DStartEvent, false, false);
    // Without the stop event a launcher could not be told to end, so the item is refused. The
    // three restart events below may be missing, which is only logged.
    if (!m_shared.stop || !m_shared.start3D)
        return false;
    struct Optional {
        std::shared_ptr<process::NamedEvent> &event;
        const char16_t *name;
        const char16_t *missing;
    };
    for (const Optional &optional : {Optional{m_shared.restartStart, kRestartStartEvent, u"Restart event null"},
                                     Optional{m_shared.restartReady, kRestartReadyEvent, u"Restart event ready null"},
                                     Optional{m_shared.restartEnd, kRestartEndEvent, u"Restart event end null"}}) {
        optional.event = process::NamedEvent::Create(optional.name, false, false);
        if (!optional.event)
            platform::debug::Write(optional.missing);
    }
    rect = today::Screen::WorkArea();
    m_look = ItemSettings::ReadLook();
    int screenHeight = 640;
    if (auto screen = today::Screen::Context()) {
        m_lineHeight = screen->TextHeight() + 6;
        screenHeight = screen->VerticalResolution();
    } else {
        m_lineHeight = today::Screen::MenuHeight();
    }
    m_shared.lineHeight = m_lineHeight;
    // With the logo, a screen 640 high gives (640 + 185) / 2 = 412, rounded down; without it, a
    // text height of 20 gives lines of 26 and an item of 104. The height follows the setting
    // alone, so it stays the same when the logo file then fails to load.
    m_itemHeight = m_look.showLogo ? (screenHeight + 185) / 2 : 4 * m_lineHeight;
    rect.bottom = rect.top + m_itemHeight;
    m_shared.lastLaunch = ItemSettings::ReadLastLaunch();
    m_logo.reset();
    if (m_look.showLogo) {
        std::string error;
        m_logo = today::ImageFile::Load(kLogoFile, &error);
        if (!m_logo)
            platform::debug::Write(platform::text::FromUtf8("[TrelinToday]: no logo: " + error + "\n"));
    }
    m_shared.shown = false;
    return true;
}

window::HWND TodayItem::Initialize(today::TodayListItem *item, window::HWND parent)
{
    // A repeated call gets the window that is already there, and no second launcher is started.
    if (const window::HWND existing = m_shared.window.load())
        return existing;
    if (!item || !item->enabled)
        return nullptr;
    platform::gdi::Rect rect;
    if (!InitTodayItem(rect))
        return nullptr;
    item->height = m_itemHeight;
    window::WindowOptions options;
    options.x = 0;
    options.y = 0;
    options.width = rect.right - rect.left;
    options.height = m_itemHeight;
    options.owner = parent;
    const window::HWND created = window::CreateWindow(kItemWindowClass, options);
    if (!created)
        return nullptr; // made hidden: it is shown once the platform is ready
    // The window and autoLaunch are both stored before the thread starts, so the launcher finds
    // them from its first step.
    m_shared.window = created;
    process::StartProgram(kActivatorProgram, u"-t");
    ScreenTakeover::Run();
    m_shared.autoLaunch = ItemSettings::ReadAutoLaunch();
    StartLauncherThread(false);
    return created;
}

bool TodayItem::StartLauncherThread(bool manual)
{
    StopLauncherThread();
    try {
        m_launcher = std::jthread([this, manual](std::stop_token stop) {
            // Registered only while the launcher runs: a stop meant for a thread that
            // ended on its own leaves the event alone.
            const std::stop_callback setStopEvent(stop, [this] {
                // Runs on the thread that requests the stop, or at once here if the request came
                // before the registration, so an early stop is not lost.
                if (m_shared.stop)
                    m_shared.stop->Set();
            });
            Launcher(m_shared, manual).Run();
        });
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

void TodayItem::StopLauncherThread()
{
    if (!m_launcher.joinable())
        return;
    // The request sets the stop event through the callback, which wakes the launcher; join then
    // blocks the calling thread until Run returns. The launcher must not call this itself, as it
    // would be waiting for its own end.
    m_launcher.request_stop();
    m_launcher.join();
    // The event may have been set just as the thread ended: it must not end the next one.
    if (m_shared.stop)
        m_shared.stop->Reset();
}

// The launcher is joined before the events it waits on are released further down. The shell is not
// closed here; only the handle to its process is let go.
void TodayItem::EndOfItem()
{
    m_shared.autoLaunch = false;
    StopLauncherThread();
    {
        std::lock_guard lock(m_shared.shellMutex);
        if (m_shared.shellWindow) {
            m_shared.shellProcess.reset();
            m_shared.shellWindow = nullptr;
        }
    }
    m_shared.lastLaunch = 0;
    ItemSettings::SaveLastLaunch(0);
    m_shared.window = nullptr;
    m_shared.state = kStateTapToLaunch;
    m_logo.reset();
    m_shared.stop.reset();
    m_shared.start3D.reset();
}

void TodayItem::Repaint(window::HWND item)
{
    today::ItemPainting::InvalidateRect(item, true);
    today::ItemPainting::UpdateWindow(item);
}

void TodayItem::Paint(window::HWND item)
{
    today::PaintInfo info;
    today::DeviceContext *context = today::ItemPainting::BeginPaint(item, &info);
    if (!context)
        return;
    ItemLookNow now;
    now.look = m_look;
    // Taken once, because the launcher may change the state while the item is being painted.
    now.state = m_shared.state;
    now.text = &TextTable::Row(m_textRow);
    now.logo = m_logo.get();
    now.lineHeight = m_lineHeight;
    now.selected = (window::GetWindowUserData(item) & kSelectedBit) != 0;
    ItemPainter::Paint(item, *context, now);
    today::ItemPainting::EndPaint(item);
}

window::LRESULT TodayItem::WindowProc(window::HWND item, window::UINT message, window::WPARAM wParam,
                                      window::LPARAM lParam)
{
    return Instance().Handle(item, message, wParam, lParam);
}

window::LRESULT TodayItem::Handle(window::HWND item, window::UINT message, window::WPARAM wParam,
                                  window::LPARAM lParam)
{
    switch (message) {
    case window::WM_CREATE:
        window::SetWindowUserData(item, 0);
        return 0;
    case window::WM_DESTROY:
        EndOfItem();
        return 0;
    case window::WM_PAINT:
        Paint(item);
        return 0;
    case window::WM_ERASEBKGND:
        return 1; // painting fills the background
    case window::WM_LBUTTONDOWN: {
        window::PostMessage(window::GetParent(item), today::TODAYM_TOOKSELECTION, reinterpret_cast<uintptr_t>(item), 0);
        // One copy is tested, so the state cannot change between the comparisons. In a state not
        // listed below, the tap only asks the parent for the selection.
        const int state = m_shared.state;
        // A tap while the shell runs behind the home screen brings it back: the
        // launcher adopts it and puts it in front, away from this thread.
        if (state == kStateCreated || state == kStateTapToLaunch || state == kStateEnded || state == kStateFailed ||
            state == kStateRunning) {
            if (!StartLauncherThread(true))
                m_shared.state = kStateFailed;
            Repaint(item);
        }
        return 0;
    }
    case window::WM_USER:
        StopLauncherThread(); // it has ended or is ending: this was its last word
        // Set between the join and the new start: earlier, the old thread could still overwrite
        // it; later, it could overwrite what the new thread has set.
        m_shared.state = kStateEnded;
        platform::debug::Write(u"[TrelinToday]: #### Trelin terminated unexpectedly ###\n");
        if (!StartLauncherThread(false))
            m_shared.state = kStateFailed;
        Repaint(item);
        return 0;
    case kGetState:
        return m_shared.state;
    case today::WM_TODAYCUSTOM_QUERYREFRESHCACHE: {
        auto *listItem = reinterpret_cast<today::TodayListItem *>(wParam);
        // The answer is 1 only when the height had to be corrected; once the list holds the same
        // height, further queries get 0 and cause no repaint.
        if (!listItem || listItem->height == m_itemHeight)
            return 0;
        listItem->height = m_itemHeight;
        Repaint(item);
        return 1;
    }
    case today::WM_TODAYCUSTOM_RECEIVEDSELECTION:
        if (wParam != today::VK_UP && wParam != today::VK_DOWN)
            return 0;
        // Only this bit is changed; Paint reads it back.
        window::SetWindowUserData(item, window::GetWindowUserData(item) | kSelectedBit);
        return 1;
    case today::WM_TODAYCUSTOM_LOSTSELECTION:
        window::SetWindowUserData(item, window::GetWindowUserData(item) & ~kSelectedBit);
        today::ItemPainting::InvalidateRect(item, false);
        return 0;
    default:
        return window::DefWindowProc(item, message, wParam, lParam);
    }
}

} // namespace Trelin::Today
