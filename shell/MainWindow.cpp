#include "shell/MainWindow.h"

#include "platform/display/Display.h"
#include "platform/power/DevicePower.h"
#include "platform/power/PowerQueue.h"
#include "platform/process/Program.h"
#include "platform/script/Script.h"
#include "platform/shell/MenuBar.h"
#include "platform/shell/NavigationDevice.h"
#include "platform/shell/TaskBar.h"
#include "platform/window/Window.h"
#include "services/common/LogLine.h"
#include "shell/Application.h"
#include "shell/CommandLine.h"
#include "shell/KeyboardDriver.h"
#include "shell/Navigation.h"
#include "foundation/SharedKeys.h"

#include <cstring>
#include <optional>

namespace Trelin {

using Bstrlib::BString;
namespace window = platform::window;
using window::HWND;
using window::LPARAM;
using window::LRESULT;
using window::UINT;
using window::WPARAM;

namespace {

constexpr UINT kSetButtonInfo = platform::shell::TB_SETBUTTONINFO;

// wParam of WM_SIZE for a maximised window; the hot key's flag of a release;
// wParam of a navigation button's press.
constexpr WPARAM kSizeMaximized = 2;
constexpr std::uint32_t kHotKeyUp = 0x1000;
constexpr WPARAM kNavButtonPressed = 1;

using Clock = std::chrono::steady_clock;
// The movie's frame interval.
constexpr auto kFrameInterval =
    std::chrono::microseconds(std::int64_t(tavra::Movie::kUpdateIntervalRaw) * 1000000 / 65536);

// A key message the keyboard repeats (bit 30 of lParam: the key was down already).
bool IsRepeat(LPARAM lParam) { return (std::uint32_t(lParam) & (1u << 30)) != 0; }

// A key that types no character: an arrow, End, Home, Delete.
bool IsArrowKey(WPARAM key)
{
    return (key >= 35 && key <= 40) || key == 46;
}
// Return, Space, and the keys above (End, Home and Delete for a page's text box).
bool IsNavigationKey(WPARAM key)
{
    return key == 13 || key == 32 || IsArrowKey(key);
}

// The key code a typed character reaches the page under: a letter's key (the
// upper-case letter), a digit's, a control key's; any other character has no key
// of its own and comes as code 0, so '%' or '(' is never taken for an arrow, nor
// '[' for the Home key.
WPARAM CharacterKeyCode(WPARAM typed)
{
    if (typed >= 'a' && typed <= 'z')
        return typed - ('a' - 'A');
    if ((typed >= 'A' && typed <= 'Z') || (typed >= '0' && typed <= '9'))
        return typed;
    if (typed == 8 || typed == 9 || typed == 27)
        return typed;
    return 0;
}

void PostToTaskBar()
{
    if (HWND taskBar = window::FindWindow(platform::shell::kTaskBarClass))
        window::PostMessage(taskBar, MainWindow::WMTaskBarActivate, 0, 0);
}

} // namespace

MainWindow::MainWindow(Application &application) : m_application(application)
{
    m_application.OnSoftkeyChanged.Connect(this, &MainWindow::SetSoftkeyLabel);
    m_application.OnVisibilityChanged.Connect(this, &MainWindow::OnApplicationVisibilityChanged);
}

MainWindow::~MainWindow()
{
    m_application.OnSoftkeyChanged.Disconnect(this, &MainWindow::SetSoftkeyLabel);
    m_application.OnVisibilityChanged.Disconnect(this, &MainWindow::OnApplicationVisibilityChanged);
    // Messages that still reach the window find no object and get the default.
    if (m_state.window && Of(m_state.window) == this)
        window::SetWindowUserData(m_state.window, 0);
}

void MainWindow::Attach(HWND handle)
{
    m_state.window = handle;
    window::SetWindowUserData(handle, reinterpret_cast<intptr_t>(this));
    m_state.menuBar =
        platform::shell::CreateMenuBar(handle, {{kLeftSoftkeyCommand, u"OK"}, {kRightSoftkeyCommand, u"HELP"}});
}

MainWindow *MainWindow::Of(HWND handle)
{
    return handle ? reinterpret_cast<MainWindow *>(window::GetWindowUserData(handle)) : nullptr;
}

boost::intrusive_ptr<Log::IScopedLog> MainWindow::WindowLog(const char16_t *category)
{
    return m_application.GetScopedLog(BString(category));
}

void MainWindow::WaitForInput(std::uint32_t milliseconds)
{
    window::WaitMessage(milliseconds);
}

int MainWindow::RunMessageLoop()
{
    Application &application = m_application;
    // Between frames the thread sleeps until the next one is due, or until input
    // comes, in one wait.
    if (tavra::Movie *movie = application.GetMovie())
        movie->SetIdleWait(&MainWindow::WaitForInput);
    window::Message message;
    for (;;) {
        if (window::GetMessage(message) == 0)
            return int(message.wParam);
        const bool forced = (message.wParam & 3) != 0;
        if (message.message != WMRenderRequest || (!forced && !application.GetVisibility() &&
                                                   !application.GetTopMost() && !application.IsWaitingForFirstPage())) {
            window::TranslateMessage(message);
            Dispatch(message);
            if (m_state.quitPosted)
                return TakeQuit();
            continue;
        }

        // A burst: frames while the movie wants them, other messages in between.
        CheckPowerNotifications();
        if (tavra::Movie *movie = application.GetMovie())
            movie->UpdateReset();
        WPARAM force = message.wParam;
        bool more = true;
        for (;;) {
            window::Message next;
            bool quit = false;
            // A frame that is due is drawn before more posted work is taken: work
            // that posts its next step as it runs (a long list loading a slice at a
            // time) would otherwise hold back every frame, a page's coming in with
            // them, until it ends. Due by this clock, it is due by the movie's too
            // (read before this one), so drawing it does not wait.
            if (Clock::now() - m_state.lastFrame >= kFrameInterval) {
                more = application.RenderFrame((force & 3) != 0);
                force &= ~WPARAM(1);
                m_state.lastFrame = Clock::now();
            } else if (window::PeekMessage(next, nullptr, 0, 0, window::PM_REMOVE)) {
                if (next.message == window::WM_QUIT) {
                    quit = true;
                } else if (next.message == WMRenderRequest) {
                    force |= next.wParam;
                } else if (next.message == window::WM_MOUSEMOVE) {
                    // Only the latest position counts: moves queued right behind this
                    // one are taken with it, so frames never fall behind the pointer.
                    TakeLaterMoves(next);
                    tavra::Movie *movie = application.GetMovie();
                    if (movie && application.IsInputAllowed())
                        movie->ProcessMouseEvent(tavra::MouseEvent::Move, window::PointParamX(next.lParam),
                                                 window::PointParamY(next.lParam));
                    more = application.RenderFrame(false);
                    m_state.lastFrame = Clock::now();
                } else {
                    window::TranslateMessage(next);
                    Dispatch(next);
                    if (m_state.quitPosted)
                        return TakeQuit();
                }
            } else {
                more = application.RenderFrame((force & 3) != 0);
                force &= ~WPARAM(1);
                m_state.lastFrame = Clock::now();
            }
            if (CheckPowerNotifications())
                more = true;
            if (quit)
                return int(next.wParam);
            if (!more)
                break;
        }
    }
}

void MainWindow::Dispatch(const window::Message &message)
{
    const window::Message *outer = m_state.dispatching;
    m_state.dispatching = &message;
    window::DispatchMessage(message);
    m_state.dispatching = outer;
}

int MainWindow::TakeQuit()
{
    // The queue hands out the quit only once nothing posted waits, and work that
    // posts its next step as it runs (a long list loading a slice at a time) would
    // hold it back for as long as that work lasts. The shell is ending: the loop
    // ends at once, and what is still queued is not run.
    m_state.quitPosted = false;
    window::Message quit;
    return window::PeekMessage(quit, nullptr, window::WM_QUIT, window::WM_QUIT, window::PM_REMOVE) ? int(quit.wParam)
                                                                                                   : 0;
}

void MainWindow::TakeLaterMoves(window::Message &move)
{
    window::Message later;
    while (window::PeekMessage(later, nullptr, 0, 0, window::PM_NOREMOVE) && later.message == window::WM_MOUSEMOVE &&
           later.hwnd == move.hwnd)
        window::PeekMessage(move, nullptr, 0, 0, window::PM_REMOVE);
}

bool MainWindow::CheckPowerNotifications()
{
    State &state = m_state;
    if (!state.powerQueue)
        return false;
    std::uint8_t buffer[kPowerMessageSize];
    std::uint32_t read = 0;
    using Status = platform::power::PowerQueue::ReadStatus;
    const Status status = state.powerQueue->Read(buffer, sizeof buffer, read, 0);
    if (status == Status::Message) {
        LogLine::Write(WindowLog(u"power"), 0, u"XYZZY");
        std::uint32_t kind = 0;
        if (read >= sizeof kind)
            std::memcpy(&kind, buffer, sizeof kind);
        auto backlightOff = [] {
            platform::power::DevicePowerState device = platform::power::D0;
            return platform::power::GetDevicePower(platform::power::kBacklightDevice, device) &&
                   device >= platform::power::D2;
        };
        if (kind == platform::power::PBT_TRANSITION && backlightOff()) {
            LogLine::Write(WindowLog(u"power"), 1,
                           LogLine::Stamp(u"Power") + u"Backlight is off -- suspending render loop.");
            for (;;) {
                // Nothing else runs meanwhile: the thread sleeps in this read.
                if (state.powerQueue->Read(buffer, sizeof buffer, read, platform::power::PowerQueue::kInfinite) !=
                    Status::Message)
                    return false;
                if (!backlightOff()) {
                    LogLine::Write(WindowLog(u"power"), 1,
                                   LogLine::Stamp(u"Power") + u"Backlight is back on -- resuming render loop.");
                    return true;
                }
            }
        }
    } else if (status == Status::Failed) {
        LogLine::Write(WindowLog(u"power"), 3, u"ReadMsgQueue failing with unexpected reason");
    }
    return false;
}

bool MainWindow::PreHandleShellMessage(HWND handle, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case window::WM_DESTROY:
        if (m_state.menuBar) {
            window::DestroyWindow(m_state.menuBar);
            m_state.menuBar = nullptr;
        }
        return false;
    case window::WM_ACTIVATE: {
        const auto low = std::uint32_t(wParam) & 0xFFFFu;
        const auto high = (std::uint32_t(wParam) >> 16) & 0xFFFFu;
        m_state.windowActive = low != 0 && high != 1;
        m_application.SetVisible(m_state.windowActive);
        if (m_state.windowActive) {
            if (!m_application.IsLandscapeEnabled())
                platform::display::SetOrientation(0, 0);
            PostToTaskBar();
        }
        return true;
    }
    case window::WM_SETTINGCHANGE:
        if (window::GetForegroundWindow() == handle) {
            const int degrees = platform::display::GetOrientation();
            if (degrees == 90 || degrees == 270)
                platform::display::SetOrientation(0, platform::display::CDS_RESET);
        }
        if (wParam == platform::display::SETTINGCHANGE_RESET && m_application.IsLandscapeEnabled()) {
            m_application.SetViewportSize();
            m_application.OnOrientationChanged.invoke();
        }
        return true;
    case window::WM_COMMAND:
        if ((std::uint32_t(wParam) & 0xFFFFu) == kLeftSoftkeyCommand) {
            m_application.InvokeSoftkey(0);
            return true;
        }
        if ((std::uint32_t(wParam) & 0xFFFFu) == kRightSoftkeyCommand) {
            m_application.InvokeSoftkey(1);
            return true;
        }
        return false;
    default:
        return false;
    }
}

LRESULT MainWindow::MainWndProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (MainWindow *object = Of(handle))
        return object->HandleMessage(handle, message, wParam, lParam);
    return window::DefWindowProc(handle, message, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (PreHandleShellMessage(handle, message, wParam, lParam))
        return 0;
    if (m_state.pingMessage && message == m_state.pingMessage)
        return LRESULT(std::uint32_t(lParam) ^ SharedKeys::PingKey());

    const window::Message received{handle, message, wParam, lParam};
    const Handler handler = HandlerOf(message);
    Reply reply = handler ? (this->*handler)(received) : Default();
    if (reply.ending == Ending::Answer)
        return reply.result;
    if (m_application.GetCloseRequested())
        reply.ending = Ending::Quit;
    switch (reply.ending) {
    case Ending::Handled:
        return reply.result;
    case Ending::Quit:
        window::PostQuitMessage(0);
        m_state.quitPosted = true;
        return window::DefWindowProc(handle, message, wParam, lParam);
    default:
        return window::DefWindowProc(handle, message, wParam, lParam);
    }
}

MainWindow::Handler MainWindow::HandlerOf(UINT message)
{
    struct Route {
        UINT message;
        Handler handler;
    };
    static constexpr Route kRoutes[] = {
        {window::WM_DESTROY, &MainWindow::OnDestroy},
        {window::WM_MOVE, &MainWindow::OnMove},
        {window::WM_SIZE, &MainWindow::OnSize},
        {window::WM_PAINT, &MainWindow::OnPaint},
        {window::WM_CLOSE, &MainWindow::OnClose},
        {window::WM_ERASEBKGND, &MainWindow::OnEraseBackground},
        {window::WM_COPYDATA, &MainWindow::OnCopyData},
        {window::WM_HELP, &MainWindow::OnHelp},
        {window::WM_KEYDOWN, &MainWindow::OnKey},
        {window::WM_KEYUP, &MainWindow::OnKey},
        {window::WM_CHAR, &MainWindow::OnChar},
        {window::WM_MOUSEMOVE, &MainWindow::OnMouse},
        {window::WM_LBUTTONDOWN, &MainWindow::OnMouse},
        {window::WM_LBUTTONUP, &MainWindow::OnMouse},
        {window::WM_LBUTTONDBLCLK, &MainWindow::OnMouse},
        {window::WM_HOTKEY, &MainWindow::OnHotKey},
        {WMCompactMemory, &MainWindow::OnCompactMemory},
        {WMDispatcherWake, &MainWindow::OnDispatcherWake},
        {WMNavWheel, &MainWindow::OnNavWheel},
        {WMNavWheelEnd, &MainWindow::OnNavWheelEnd},
        {kIgnoredNavMessages[0], &MainWindow::OnIgnoredNav},
        {kIgnoredNavMessages[1], &MainWindow::OnIgnoredNav},
        {kIgnoredNavMessages[2], &MainWindow::OnIgnoredNav},
        {kIgnoredNavMessages[3], &MainWindow::OnIgnoredNav},
        {WMNavSlide, &MainWindow::OnNavSlide},
        {WMNavSlideEnd, &MainWindow::OnNavSlideEnd},
        {WMNavButton, &MainWindow::OnNavButton},
        {WMCheckSimLock, &MainWindow::OnCheckSimLock},
        {WMTestCommandLineChanged, &MainWindow::OnTestCommandLineChanged},
        {WMHomeKey, &MainWindow::OnHomeKeyMessage},
        {WMHomeKeyDone, &MainWindow::OnHomeKeyDone},
    };
    for (const Route &route : kRoutes)
        if (route.message == message)
            return route.handler;
    return nullptr;
}

MainWindow::Reply MainWindow::OnDestroy(const window::Message &)
{
    if (HWND taskBar = window::FindWindow(platform::shell::kTaskBarClass))
        window::ShowWindow(taskBar, window::SW_SHOW);
    return {Ending::Quit};
}

MainWindow::Reply MainWindow::OnMove(const window::Message &message)
{
    LogLine::Write(WindowLog(), 0,
                   u"Got a WM_MOVE message to " + LogLine::Number(window::PointParamX(message.lParam)) + u"x" +
                       LogLine::Number(window::PointParamY(message.lParam)) + u"\n");
    m_application.SetViewportSize();
    return Default();
}

MainWindow::Reply MainWindow::OnSize(const window::Message &message)
{
    int width = 0;
    int height = 0;
    platform::display::ClientSize(message.hwnd, width, height);
    const auto packed = std::uint32_t(message.lParam);
    LogLine::Write(WindowLog(), 0,
                   u"Got a WM_SIZE( " + LogLine::Number(static_cast<long long>(message.wParam)) + u", " +
                       LogLine::Number(packed & 0xFFFFu) + u"x" + LogLine::Number((packed >> 16) & 0xFFFFu) + u")\n");
    LogLine::Write(WindowLog(), 0, u"Current size is " + LogLine::Number(width) + u"x" + LogLine::Number(height) + u"\n");
    // Maximised: sized again as restored, which sets the viewport.
    if (message.wParam == kSizeMaximized) {
        window::SendMessage(message.hwnd, window::WM_SIZE, 0, message.lParam);
        return Handled();
    }
    m_application.SetViewportSize();
    return Default();
}

MainWindow::Reply MainWindow::OnPaint(const window::Message &message)
{
    LogLine::Write(WindowLog(), 0, u"Got WM_PAINT message!");
    window::PostMessage(message.hwnd, WMRenderRequest, 1, 0);
    return Handled();
}

MainWindow::Reply MainWindow::OnClose(const window::Message &message)
{
    // Only the guarded close destroys the window; any other is answered and dropped.
    if (std::uint32_t(message.wParam) == SharedKeys::CloseGuardWParam() &&
        std::uint32_t(message.lParam) == SharedKeys::CloseGuardLParam())
        return Default();
    return {Ending::Answer, 0};
}

MainWindow::Reply MainWindow::OnEraseBackground(const window::Message &)
{
    // The stage draws every pixel.
    return {Ending::Answer, 1};
}

MainWindow::Reply MainWindow::OnCopyData(const window::Message &message)
{
    const auto *data = reinterpret_cast<const window::COPYDATASTRUCT *>(message.lParam);
    if (!data)
        return Default();
    if (data->lpData && data->cbData >= 2)
        CommandLine::ProcessCommandLine(
            m_application, BString(static_cast<const char16_t *>(data->lpData), int(data->cbData / 2)));
    return Handled();
}

MainWindow::Reply MainWindow::OnHelp(const window::Message &)
{
    platform::process::StartProgram(u"peghelp.exe", u"mainhelp.htm#Help_Contents");
    return Default();
}

MainWindow::Reply MainWindow::OnKey(const window::Message &message)
{
    const bool down = message.message == window::WM_KEYDOWN;
    if ((down && IsRepeat(message.lParam)) || !IsNavigationKey(message.wParam))
        return Default();
    // An arrow types nothing: its code's character ('#' to '(', '.') is not handed on.
    const char16_t unit = IsArrowKey(message.wParam) ? u'\0' : char16_t(message.wParam);
    const std::u16string_view typed = unit ? std::u16string_view(&unit, 1) : std::u16string_view();
    const bool took =
        m_application.IsInputAllowed() && m_application.SendKey(down ? 1 : 2, unsigned(message.wParam), false, typed);
    if (!took)
        ForwardKeyToDesktop(message.wParam, message.lParam);
    return TakenIf(took);
}

MainWindow::Reply MainWindow::OnChar(const window::Message &message)
{
    // The page is handed the character as it was typed, under its key's code
    // where it has one. Return and Space came as keys already; the other codes
    // that equal the arrows' are characters here ('%', '&', ''' and '(').
    // A character outside the Basic Multilingual Plane comes as two messages, one
    // UTF-16 unit each: the page is handed it whole, once its second half came. A
    // half without its other is no character and types nothing.
    const char16_t unit = char16_t(message.wParam);
    char16_t pair[2] = {m_state.highSurrogate, unit};
    m_state.highSurrogate = 0;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        m_state.highSurrogate = unit;
        return Handled();
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF && !pair[0])
        return Handled();
    const std::u16string_view typed =
        (unit >= 0xDC00 && unit <= 0xDFFF) ? std::u16string_view(pair, 2) : std::u16string_view(&unit, 1);
    WPARAM code = message.wParam;
    if (code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    if (IsRepeat(message.lParam) || code == 13 || code == 32)
        return Default();
    const WPARAM keyCode = CharacterKeyCode(message.wParam);
    bool took = false;
    if (m_application.IsInputAllowed()) {
        m_application.SendKey(1, unsigned(keyCode), false, typed);
        took = m_application.SendKey(2, unsigned(keyCode), false, typed);
    }
    if (!took)
        ForwardKeyToDesktop(code, message.lParam);
    return TakenIf(took);
}

MainWindow::Reply MainWindow::OnMouse(const window::Message &message)
{
    const int x = window::PointParamX(message.lParam);
    const int y = window::PointParamY(message.lParam);
    if (m_application.GetGlideX()->OnMouseMessage(message.message, x, y))
        return Handled();
    tavra::Movie *movie = m_application.GetMovie();
    // The time the input was made, where the loop has it; else it comes now.
    const window::Message *dispatched = m_state.dispatching;
    std::optional<std::uint32_t> made;
    if (dispatched && dispatched->message == message.message && dispatched->lParam == message.lParam)
        made = dispatched->time;
    return TakenIf(movie && m_application.TakesPointer(message.message, made, x, y) &&
                   movie->ProcessMouseEvent(static_cast<tavra::MouseEvent::Value>(message.message), x, y));
}

MainWindow::Reply MainWindow::OnHotKey(const window::Message &message)
{
    if (!m_application.IsInputAllowed())
        return Default();
    const auto packed = std::uint32_t(message.lParam);
    return TakenIf(m_application.SendKey((packed & kHotKeyUp) ? 2 : 1, packed >> 16, false));
}

MainWindow::Reply MainWindow::OnCompactMemory(const window::Message &)
{
    fast_compact();
    return Default();
}

MainWindow::Reply MainWindow::OnDispatcherWake(const window::Message &)
{
    m_application.GetDispatcher()->ProcessOne();
    return Handled();
}

MainWindow::Reply MainWindow::OnNavWheel(const window::Message &message)
{
    m_application.GetNavigator()->OnWMWheel(message.wParam, message.lParam);
    return Handled();
}

MainWindow::Reply MainWindow::OnNavWheelEnd(const window::Message &message)
{
    m_application.GetNavigator()->OnWMWheelEnd(message.wParam, message.lParam);
    return Handled();
}

MainWindow::Reply MainWindow::OnIgnoredNav(const window::Message &) { return Handled(); }

MainWindow::Reply MainWindow::OnNavSlide(const window::Message &message)
{
    m_application.GetNavigator()->OnWMSlide(message.wParam, message.lParam);
    return Handled();
}

MainWindow::Reply MainWindow::OnNavSlideEnd(const window::Message &)
{
    m_application.GetNavigator()->OnWMSlideEnd();
    return Handled();
}

MainWindow::Reply MainWindow::OnNavButton(const window::Message &message)
{
    const auto key = unsigned(message.lParam);
    // The talk and end keys that no handler took go to the phone's own handling.
    if (!m_application.GetNavigator()->OnWMButton(message.wParam, key) &&
        (key == KeyboardDriver::kTalkKey || key == KeyboardDriver::kEndKey)) {
        LogLine::Write(WindowLog(), 0,
                       key == KeyboardDriver::kTalkKey ? u"Sending talk key to windows mobile."
                                                       : u"Sending end key to windows mobile.");
        KeyboardDriver::SendKey(key, message.wParam == kNavButtonPressed);
    }
    return Handled();
}

MainWindow::Reply MainWindow::OnCheckSimLock(const window::Message &)
{
    CheckSimLock();
    return Default();
}

MainWindow::Reply MainWindow::OnTestCommandLineChanged(const window::Message &)
{
    CommandLine::OnTestCommandLineChanged(m_application);
    return Handled();
}

MainWindow::Reply MainWindow::OnHomeKeyMessage(const window::Message &message)
{
    m_application.ForgetLastPress();
    OnHomeKey(message.hwnd);
    return Handled();
}

MainWindow::Reply MainWindow::OnHomeKeyDone(const window::Message &message)
{
    window::SetForegroundWindow(message.hwnd);
    PostToTaskBar();
    return Handled();
}

void MainWindow::OnHomeKey(HWND handle)
{
    window::SetForegroundWindow(handle);
    const HWND active = window::GetActiveWindow();
    bool owned = false;
    for (HWND at = active; at; at = window::GetParent(at))
        if (at == handle) {
            owned = true;
            break;
        }
    if (owned) {
        for (HWND at = active; at && at != handle; at = window::GetParent(at)) {
            if (window::GetClassName(at) == u"Dialog")
                window::PostMessage(at, window::WM_COMMAND, 1, 0);
            else
                window::PostMessage(at, window::WM_CLOSE, 0, 0);
        }
    }
    window::PostMessage(handle, WMHomeKeyDone, 0, 0);
    if (Navigation *navigation = m_application.GetNavigation())
        navigation->NavigateHome();
}

void MainWindow::ForwardKeyToDesktop(WPARAM code, LPARAM lParam)
{
    const bool forwarded = (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || (code >= 96 && code <= 105) ||
                           code == ' ' || code == '#' || code == '*';
    if (!forwarded)
        return;
    if (HWND desktop = window::FindWindow(u"DesktopExplorerWindow")) {
        window::PostMessage(desktop, window::WM_CHAR, code, lParam);
        m_state.keysForwarded = true;
    }
}

void MainWindow::OnApplicationVisibilityChanged()
{
    if (!m_application.GetVisibility())
        return;
    State &state = m_state;
    if (state.keysForwarded) {
        if (HWND desktop = window::FindWindow(u"DesktopExplorerWindow"))
            window::SetForegroundWindow(desktop);
        state.keysForwarded = false;
    }
    if (state.window)
        window::PostMessage(state.window, WMRenderRequest, 0, 0);
}

void MainWindow::CheckSimLock()
{
    // The SIM manager cannot be initialised on this platform (there is no SIM
    // manager), and a failed initialisation ends the check.
}

void MainWindow::PostDispatcherWake(HWND handle)
{
    if (handle)
        window::PostMessage(handle, WMDispatcherWake, 0, 0);
}

void MainWindow::SetSoftkeyLabel(int index, BString text)
{
    const HWND menuBar = m_state.menuBar;
    if (!menuBar)
        return;
    platform::shell::TBBUTTONINFO info;
    info.cbSize = 32;
    info.dwMask = platform::shell::TBIF_TEXT;
    info.pszText = text;
    window::SendMessage(menuBar, kSetButtonInfo, index == 0 ? kLeftSoftkeyCommand : kRightSoftkeyCommand,
                        reinterpret_cast<LPARAM>(&info));
}

} // namespace Trelin
