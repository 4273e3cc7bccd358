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

bool IsNavigationKey(WPARAM key) { return key == 13 || key == 32 || (key >= 37 && key <= 40); }
bool IsArrowKey(WPARAM key) { return key >= 37 && key <= 40; }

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
    Application *application = &m_application;
    // Between frames the thread sleeps until the next one is due, or until input
    // comes, in one wait.
    if (tavra::Movie *movie = application->GetMovie())
        movie->SetIdleWait(&MainWindow::WaitForInput);
    window::Message message;
    for (;;) {
        if (window::GetMessage(message) == 0)
            return int(message.wParam);
        const bool forced = (message.wParam & 3) != 0;
        if (message.message != WMRenderRequest || (!forced && !application->GetVisibility() &&
                                                   !application->GetTopMost() && !application->IsWaitingForFirstPage())) {
            window::TranslateMessage(message);
            window::DispatchMessage(message);
            continue;
        }

        // A burst: frames while the movie wants them, other messages in between.
        CheckPowerNotifications();
        if (tavra::Movie *movie = application->GetMovie())
            movie->UpdateReset();
        WPARAM force = message.wParam;
        bool more = true;
        for (;;) {
            window::Message next;
            bool quit = false;
            if (window::PeekMessage(next, nullptr, 0, 0, window::PM_REMOVE)) {
                if (next.message == window::WM_QUIT) {
                    quit = true;
                } else if (next.message == WMRenderRequest) {
                    force |= next.wParam;
                } else if (next.message == window::WM_MOUSEMOVE) {
                    // Only the latest position counts: moves queued right behind this
                    // one are taken with it, so frames never fall behind the pointer.
                    TakeLaterMoves(next);
                    tavra::Movie *movie = application->GetMovie();
                    if (movie && application->IsInputAllowed())
                        movie->ProcessMouseEvent(tavra::MouseEvent::Move, window::PointParamX(next.lParam),
                                                 window::PointParamY(next.lParam));
                    more = application->RenderFrame(false);
                } else {
                    window::TranslateMessage(next);
                    window::DispatchMessage(next);
                }
            } else {
                more = application->RenderFrame((force & 3) != 0);
                force &= ~WPARAM(1);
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

bool MainWindow::PreHandleShellMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    State &state = m_state;
    Application *application = &m_application;
    switch (message) {
    case window::WM_DESTROY:
        if (state.menuBar) {
            window::DestroyWindow(state.menuBar);
            state.menuBar = nullptr;
        }
        return false;
    case window::WM_ACTIVATE: {
        const auto low = std::uint32_t(wParam) & 0xFFFFu;
        const auto high = (std::uint32_t(wParam) >> 16) & 0xFFFFu;
        state.windowActive = low != 0 && high != 1;
        if (application) {
            application->SetVisible(state.windowActive);
            if (state.windowActive) {
                if (!application->IsLandscapeEnabled())
                    platform::display::SetOrientation(0, 0);
                PostToTaskBar();
            }
        }
        (void)lParam;
        return true;
    }
    case window::WM_SETTINGCHANGE:
        if (window::GetForegroundWindow() == handle) {
            const int degrees = platform::display::GetOrientation();
            if (degrees == 90 || degrees == 270)
                platform::display::SetOrientation(0, platform::display::CDS_RESET);
        }
        if (application && wParam == platform::display::SETTINGCHANGE_RESET && application->IsLandscapeEnabled()) {
            application->SetViewportSize();
            application->OnOrientationChanged.invoke();
        }
        return true;
    case window::WM_COMMAND:
        if (!application)
            return false;
        if ((std::uint32_t(wParam) & 0xFFFFu) == kLeftSoftkeyCommand) {
            application->InvokeSoftkey(0);
            return true;
        }
        if ((std::uint32_t(wParam) & 0xFFFFu) == kRightSoftkeyCommand) {
            application->InvokeSoftkey(1);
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
    State &state = m_state;
    if (state.pingMessage && message == state.pingMessage)
        return LRESULT(std::uint32_t(lParam) ^ SharedKeys::PingKey());

    Application *application = &m_application;
    enum class Ending { Default, Handled, Quit } ending = Ending::Default;
    LRESULT result = 0;
    auto movieTook = [&](bool took) { ending = took ? Ending::Handled : Ending::Default; };

    switch (message) {
    case window::WM_DESTROY:
        if (HWND taskBar = window::FindWindow(platform::shell::kTaskBarClass))
            window::ShowWindow(taskBar, window::SW_SHOW);
        ending = Ending::Quit;
        break;
    case window::WM_MOVE:
        LogLine::Write(WindowLog(), 0,
                       u"Got a WM_MOVE message to " + LogLine::Number(window::PointParamX(lParam)) + u"x" +
                           LogLine::Number(window::PointParamY(lParam)) + u"\n");
        if (application)
            application->SetViewportSize();
        break;
    case window::WM_SIZE: {
        int width = 0;
        int height = 0;
        platform::display::ClientSize(handle, width, height);
        LogLine::Write(WindowLog(), 0,
                       u"Got a WM_SIZE( " + LogLine::Number(static_cast<long long>(wParam)) + u", " +
                           LogLine::Number(std::uint32_t(lParam) & 0xFFFFu) + u"x" +
                           LogLine::Number((std::uint32_t(lParam) >> 16) & 0xFFFFu) + u")\n");
        LogLine::Write(WindowLog(), 0,
                       u"Current size is " + LogLine::Number(width) + u"x" + LogLine::Number(height) + u"\n");
        if (wParam == 2) {
            window::SendMessage(handle, window::WM_SIZE, 0, lParam);
            ending = Ending::Handled;
        } else if (application) {
            application->SetViewportSize();
        }
        break;
    }
    case window::WM_PAINT:
        LogLine::Write(WindowLog(), 0, u"Got WM_PAINT message!");
        window::PostMessage(handle, WMRenderRequest, 1, 0);
        ending = Ending::Handled;
        break;
    case window::WM_CLOSE:
        if (std::uint32_t(wParam) == SharedKeys::CloseGuardWParam() &&
            std::uint32_t(lParam) == SharedKeys::CloseGuardLParam())
            ending = Ending::Default;
        else
            return 0;
        break;
    case window::WM_ERASEBKGND:
        return 1;
    case window::WM_COPYDATA: {
        const auto *data = reinterpret_cast<const window::COPYDATASTRUCT *>(lParam);
        if (!data)
            break;
        if (application && data->lpData && data->cbData >= 2)
            CommandLine::ProcessCommandLine(
                *application, BString(static_cast<const char16_t *>(data->lpData), int(data->cbData / 2)));
        ending = Ending::Handled;
        break;
    }
    case window::WM_HELP:
        platform::process::StartProgram(u"peghelp.exe", u"mainhelp.htm#Help_Contents");
        break;
    case window::WM_KEYDOWN:
    case window::WM_KEYUP: {
        if ((std::uint32_t(lParam) & (1u << 30)) && message == window::WM_KEYDOWN)
            break;
        if (!IsNavigationKey(wParam) || !application)
            break;
        // An arrow types nothing: its code's character ('%' to '(') is not handed on.
        const char16_t typed = IsArrowKey(wParam) ? u'\0' : char16_t(wParam);
        bool took = false;
        if (application->IsInputAllowed())
            took = application->SendKey(message == window::WM_KEYDOWN ? 1 : 2, unsigned(wParam), false, typed);
        if (!took)
            ForwardKeyToDesktop(wParam, lParam);
        movieTook(took);
        break;
    }
    case window::WM_CHAR: {
        // The page is handed the character as it was typed, under its key's code
        // where it has one. Return and Space came as keys already; the other codes
        // that equal the arrows' are characters here ('%', '&', ''' and '(').
        const char16_t typed = char16_t(wParam);
        WPARAM code = wParam;
        if (code >= 'a' && code <= 'z')
            code -= 'a' - 'A';
        if ((std::uint32_t(lParam) & (1u << 30)) || code == 13 || code == 32 || !application)
            break;
        const WPARAM keyCode = CharacterKeyCode(wParam);
        bool took = false;
        if (application->IsInputAllowed()) {
            application->SendKey(1, unsigned(keyCode), false, typed);
            took = application->SendKey(2, unsigned(keyCode), false, typed);
        }
        if (!took)
            ForwardKeyToDesktop(code, lParam);
        movieTook(took);
        break;
    }
    case window::WM_MOUSEMOVE:
    case window::WM_LBUTTONDOWN:
    case window::WM_LBUTTONUP:
    case window::WM_LBUTTONDBLCLK: {
        if (!application)
            break;
        const int x = window::PointParamX(lParam);
        const int y = window::PointParamY(lParam);
        if (application->GetGlideX()->OnMouseMessage(message, x, y)) {
            ending = Ending::Handled;
            break;
        }
        bool took = false;
        tavra::Movie *movie = application->GetMovie();
        if (movie && application->IsInputAllowed())
            took = movie->ProcessMouseEvent(static_cast<tavra::MouseEvent::Value>(message), x, y);
        movieTook(took);
        break;
    }
    case window::WM_HOTKEY:
        if (application && application->IsInputAllowed()) {
            const auto packed = std::uint32_t(lParam);
            movieTook(application->SendKey((packed & 0x1000u) ? 2 : 1, packed >> 16, false));
        }
        break;
    case WMCompactMemory:
        fast_compact();
        break;
    case WMDispatcherWake:
        if (application)
            application->GetDispatcher()->ProcessOne();
        ending = Ending::Handled;
        break;
    case WMNavWheel:
        if (application)
            application->GetNavigator()->OnWMWheel(wParam, lParam);
        ending = Ending::Handled;
        break;
    case WMNavWheelEnd:
        if (application)
            application->GetNavigator()->OnWMWheelEnd(wParam, lParam);
        ending = Ending::Handled;
        break;
    case 1226:
    case 1227:
    case 1228:
    case 1233:
        ending = Ending::Handled;
        break;
    case WMNavSlide:
        if (application)
            application->GetNavigator()->OnWMSlide(wParam, lParam);
        ending = Ending::Handled;
        break;
    case WMNavSlideEnd:
        if (application)
            application->GetNavigator()->OnWMSlideEnd();
        ending = Ending::Handled;
        break;
    case WMNavButton: {
        const auto key = unsigned(lParam);
        const bool took = application && application->GetNavigator()->OnWMButton(wParam, key);
        if (!took && (key == 114 || key == 115)) {
            LogLine::Write(WindowLog(), 0,
                           key == 114 ? u"Sending talk key to windows mobile." : u"Sending end key to windows mobile.");
            KeyboardDriver::SendKey(key, wParam == 1);
        }
        ending = Ending::Handled;
        break;
    }
    case WMCheckSimLock:
        CheckSimLock();
        break;
    case WMTestCommandLineChanged:
        if (application)
            CommandLine::OnTestCommandLineChanged(*application);
        ending = Ending::Handled;
        break;
    case WMHomeKey:
        OnHomeKey(handle);
        ending = Ending::Handled;
        break;
    case WMHomeKeyDone:
        window::SetForegroundWindow(handle);
        PostToTaskBar();
        ending = Ending::Handled;
        break;
    default:
        break;
    }

    if (application && application->GetCloseRequested())
        ending = Ending::Quit;
    switch (ending) {
    case Ending::Handled:
        return result;
    case Ending::Quit:
        window::PostQuitMessage(0);
        return window::DefWindowProc(handle, message, wParam, lParam);
    case Ending::Default:
    default:
        return window::DefWindowProc(handle, message, wParam, lParam);
    }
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
