#include "shell/ShellMain.h"

#include "shell/ScriptStates.h"

#include "foundation/LogEntry.h"
#include "foundation/RegistryKey.h"
#include "platform/debug/DebugOutput.h"
#include "platform/display/Display.h"
#include "platform/power/PowerQueue.h"
#include "platform/process/NamedMutex.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/registry/RegistryApi.h"
#include "platform/shell/NavigationDevice.h"
#include "platform/text/Utf.h"
#include "platform/window/Window.h"
#include "services/common/LogLine.h"
#include "shell/Application.h"
#include "shell/CommandLine.h"
#include "shell/ConfiguredPages.h"
#include "shell/CrashDump.h"
#include "shell/MainWindow.h"
#include "shell/Navigation.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/HashPaths.h"
#include "tavra/include/ResourceCache.h"

#include <EGL/egl.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>

namespace Trelin {

using Bstrlib::BString;
namespace window = platform::window;

namespace {

void ReportUncaught(Application *application, const std::u16string &text)
{
    if (application)
        LogLine::Write(application->GetScopedLog(BString(u"trelinmain")), 3, text);
    // Also when tracing is off: a start that fails must say why.
    platform::debug::Write(u"Trelin: " + text + u"\n");
}

std::u16string FromUtf8(const char *text) { return platform::text::FromUtf8(text); }

// What a person who started the program must read, tracing or not.
void Say(const std::u16string &text)
{
    platform::debug::Write(u"Trelin: " + text + u"\n");
}

// The warnings of a command line that runs, or why it does not, with the usage
// where the way it is written is the fault.
void Tell(const CommandLine::Review &review, const std::u16string &refused)
{
    for (const std::u16string &warning : review.warnings)
        Say(warning);
    if (review.refusal.empty())
        return;
    Say(review.refusal + refused);
    if (review.syntax)
        platform::debug::Write(FromUtf8(CommandLine::Usage().c_str()));
}

} // namespace

ShellMain::Process::Process() = default;

ShellMain::Process::~Process() { End(); }

void ShellMain::Process::End()
{
    mainWindow.reset();
    // The crash report writes to the application's log no longer.
    CrashDump::UseLog(nullptr);
    application.reset();
}

int ShellMain::ProcessEntry(int argc, char **argv, const ScriptModules &modules)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end()) {
        std::fputs(CommandLine::Usage().c_str(), stdout);
        return 0;
    }
    ScriptStates::Use(modules);
    int code = 0;
    Process process;
    CrashDump::Install();
    try {
        code = WinMain(JoinArguments(arguments), window::SW_SHOW, process);
    } catch (const std::bad_alloc &) {
        platform::debug::CrashGuard::WriteNow(platform::debug::kCppException);
        platform::debug::Write(u"BadAlloc");
        code = kExitUncaught;
    } catch (const std::exception &error) {
        platform::debug::CrashGuard::WriteNow(platform::debug::kCppException);
        ReportUncaught(process.application.get(), FromUtf8(error.what()));
        code = kExitUncaught;
    } catch (...) {
        platform::debug::CrashGuard::WriteNow(platform::debug::kCppException);
        ReportUncaught(process.application.get(), u"an unknown c++ exception was thrown");
        code = kExitUncaught;
    }
    // A start that failed before the stage leaves the GL driver's start running; the
    // process must not begin to end under it.
    tavra::GLESStage::WaitForDisplayAhead();
    if (code == kExitUncaught) {
        tavra::ResourceCache::Destroy();
        if (EGLDisplay display = eglGetCurrentDisplay(); display != EGL_NO_DISPLAY)
            eglTerminate(display);
    }
    process.End();
    return code;
}

BString ShellMain::JoinArguments(const std::vector<std::string> &arguments)
{
    std::u16string line;
    for (const std::string &argument : arguments) {
        if (!line.empty())
            line += u' ';
        const std::u16string text = FromUtf8(argument.c_str());
        if (!text.empty() && text.find_first_of(u" \t\"") == std::u16string::npos) {
            line += text;
            continue;
        }
        // Quoted: backslashes double only where a quote follows them.
        line += u'"';
        std::size_t backslashes = 0;
        for (char16_t unit : text) {
            if (unit == u'\\') {
                ++backslashes;
                continue;
            }
            if (unit == u'"')
                line.append(backslashes * 2 + 1, u'\\');
            else
                line.append(backslashes, u'\\');
            backslashes = 0;
            line += unit;
        }
        line.append(backslashes * 2, u'\\');
        line += u'"';
    }
    return BString(line);
}

int ShellMain::WinMain(const BString &commandLine, int showCommand)
{
    Process process;
    return WinMain(commandLine, showCommand, process);
}

int ShellMain::WinMain(const BString &commandLineIn, int showCommand, Process &process)
{
    // Every channel between the shell's processes lives in the runtime folder: one
    // that cannot carry them ends the start here, saying why, instead of leaving a
    // shell that later starts cannot reach.
    try {
        platform::fs::RequireSocketRoom();
        platform::fs::RuntimeFolder();
        // The folders of the window and power sockets too: with either a link (or
        // anything but a private folder) the shell would run where no forward and
        // no --close could reach it.
        platform::fs::RuntimePath("windows/");
        platform::fs::RuntimePath("power/");
    } catch (const std::runtime_error &error) {
        Say(u"cannot use the runtime folder: " + FromUtf8(error.what()));
        return kExitFailedStart;
    }
    bool existed = false;
    std::unique_ptr<platform::process::NamedMutex> mutex = platform::process::NamedMutex::Create(u"Trelin", existed);
    if (!mutex) {
        std::string why = "its file cannot be opened";
        try {
            platform::fs::RuntimePath("mutex/");
        } catch (const std::runtime_error &error) {
            why = error.what();
        }
        Say(u"could not create the single-instance lock in " + FromUtf8(platform::fs::ChosenRuntimeFolder().c_str()) +
            u": " + FromUtf8(why.c_str()));
        return kExitFailedStart;
    }
    BString commandLine = commandLineIn;
    Application *application = nullptr;

    if (existed && commandLine.length() > 0) {
        // The running shell can only log a line it refuses; checked here, the person
        // who typed it hears why and nothing is handed over.
        ConfiguredPages pages;
        CommandLine::PageCheck check;
        CommandLine::PageHint hint;
        if (pages.Load()) {
            check = [&pages](const lodrin::URL &url) { return pages.Has(url); };
            hint = [&pages](const lodrin::URL &url) {
                return pages.GroupedAddress(url);
            };
        }
        const CommandLine::Review review = CommandLine::Check(commandLine, check, hint);
        Tell(review, u"; nothing was handed to the running shell");
        if (!review.refusal.empty())
            return kExitNotForwarded;
    }

    if (!existed) {
        const StartResult started = InitInstance(showCommand, process);
        if (started != StartResult::Started)
            return started == StartResult::HandedOver ? 0 : kExitFailedStart;
        application = process.application.get();
        application->Launch();
        process.mainWindow->GetState().powerQueue = platform::power::PowerQueue::Open(MainWindow::kPowerMessageSize);

        // A refused line would leave the shell without a page: it is dropped, and
        // the shell starts on its home page.
        Navigation *navigation = application->GetNavigation();
        PageGroup *const root = navigation ? navigation->GetTopLevelPageGroup() : nullptr;
        CommandLine::Review review = CommandLine::Check(
            commandLine, [root](const lodrin::URL &url) { return ConfiguredPages::CanShow(root, url); },
            [root](const lodrin::URL &url) { return ConfiguredPages::GroupedAddress(root, url); });
        Tell(review, u"; the command line was dropped and the shell starts on its home page");
        if (!review.refusal.empty()) {
            LogLine::Write(application->GetScopedLog(BString(u"trelinmain")), 3,
                           u"The command line was dropped: " + review.refusal);
            commandLine = BString();
            review = CommandLine::Review();
        }

        const bool landscape = application->IsLandscapeEnabled() && application->GetOrientation() == 1;
        // The home option given by the user is the one that runs: a second would
        // make the parser refuse the whole line.
        if (!landscape && !review.switchToPage && !review.home)
            commandLine = BString(u" --home ") + commandLine;
    }

    const window::HWND target = window::FindWindow(kClassName);
    if (commandLine.length() > 0) {
        window::COPYDATASTRUCT data;
        data.dwData = 1;
        data.cbData = std::uint32_t(commandLine.length()) * 2;
        data.lpData = static_cast<const char16_t *>(commandLine);
        window::LRESULT answer = 0;
        const bool sent = target && window::SendMessageTimeout(target, window::WM_COPYDATA, 0,
                                                               reinterpret_cast<window::LPARAM>(&data),
                                                               window::kDefaultSendTimeout, &answer);
        if (!sent && existed) {
            platform::debug::Write(u"Trelin: the running shell did not take the command line\n");
            return kExitNotForwarded;
        }
    }
    if (existed)
        return 0;

    MainWindow &mainWindow = *process.mainWindow;
    const window::HWND main = mainWindow.GetState().window;
    application->GetDispatcher()->GetWakeSignal().connect([main] { MainWindow::PostDispatcherWake(main); });
    platform::registry::Notification watch = 0;
    platform::registry::NotifyCallback(
        platform::registry::HKEY_CURRENT_USER, u"Software\\Qxv", u"TrelinTestCommandLine",
        [main](platform::registry::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
            window::PostMessage(main, MainWindow::WMTestCommandLineChanged, 0, 0);
        },
        0, watch);
    if (target)
        window::SendMessage(target, MainWindow::WMCheckSimLock, 0, 0);
    const int code = mainWindow.RunMessageLoop();
    if (watch)
        platform::registry::CloseNotification(watch);
    mainWindow.GetState().powerQueue.reset();
    return code;
}

ShellMain::StartResult ShellMain::InitInstance(int showCommand, Process &process)
{
    // The display opens, and the GL driver loads, while the application is made: the
    // three are most of the start. The driver's settings go into the environment
    // before the display's thread reads it; the driver starts once SDL is loaded, as
    // its load holds the dynamic loader that any other load would wait for.
    platform::display::ConfigureRasteriser();
    window::StartDisplayAhead();
    tavra::GLESStage::StartDisplayAhead();
    const window::UINT appNotifyMessage = window::RegisterWindowMessage(u"SHWMAppNotify");
    const window::UINT pingMessage = window::RegisterWindowMessage(u"WMTrelinAppPing");

    std::uint32_t hashPaths = 0;
    if (platform::registry::GetDWORD(platform::registry::HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Trelin", u"HashPaths",
                                     hashPaths) == platform::registry::ERROR_SUCCESS &&
        hashPaths != 0 && !tavraInitializeHashPaths(u"Trelin")) {
        platform::debug::Write(u"Trelin: hashed file names could not be turned on\n");
        return StartResult::Failed;
    }

    if (window::HWND running = window::FindWindow(kClassName, kWindowTitle)) {
        window::SetForegroundWindow(running);
        return StartResult::HandedOver;
    }
    if (!window::RegisterClass(kClassName, &MainWindow::MainWndProc)) {
        platform::debug::Write(u"Trelin: the window class could not be registered\n");
        return StartResult::Failed;
    }
    process.application = std::make_unique<Application>();
    Application *application = process.application.get();
    // An uncaught exception from here on is logged where the application logs.
    CrashDump::UseLog(application->GetScopedLog(BString(u"trelinmain")));
    process.mainWindow = std::make_unique<MainWindow>(*application);
    MainWindow &mainWindow = *process.mainWindow;
    MainWindow::State &state = mainWindow.GetState();
    state.appNotifyMessage = appNotifyMessage;
    state.pingMessage = pingMessage;

    window::WindowOptions options;
    options.title = kWindowTitle;
    options.x = 0;
    options.y = 52;
    options.width = 480;
    options.height = 536;
    options.onDesktop = true;
    // Shown once its first page has come in; frames are drawn from then on, so that the
    // page is the first picture.
    options.hidden = true;
    if (application->GetOrientation() == 1) {
        options.width = 640;
        options.height = 376;
    }
    const window::HWND handle = window::CreateWindow(kClassName, options);
    if (!handle) {
        platform::debug::Write(u"Trelin: the main window could not be created (is there a display?)\n");
        return StartResult::Failed;
    }
    mainWindow.Attach(handle);
    application->SetHWND(handle);
    application->SetViewportSize();
    RegisterHomeKey(kClassName, *application);

    if (!(application->GetStore()->GetStringValue(Services::Store::kMemoryProvider, BString(u"DisableNavigator")) ==
          BString(u"true"))) {
        platform::shell::QxvNavOpen(handle, 1);
        platform::shell::QxvNavGetMode(handle);
        platform::shell::QxvNavSetMode(handle, platform::shell::NAV_MODE_BASE);
    }
    if (application->GetStore()->GetIntValue(Services::Store::kPersistentProvider, BString(u"DisableLogging")) == 0)
        application->SetTracing(true);
    if (application->GetStore()->GetIntValue(Services::Store::kPersistentProvider, BString(u"EnableCrashDumps")) != 0)
        state.crashDumps = true;
    CrashDump::Enable(state.crashDumps);

    application->ShowOnFirstPage(showCommand);
    return StartResult::Started;
}

void ShellMain::RegisterHomeKey(const char16_t *className, Application &application)
{
    const boost::intrusive_ptr<Log::IScopedLog> log = application.GetScopedLog(BString(u"trelinmain"));
    platform::registry::Key key = platform::registry::Key::Null;
    if (platform::registry::CreateKey(platform::registry::HKEY_CURRENT_USER, u"ControlPanel\\Keybd\\ChangeHomeByPostMessage",
                                      key) != platform::registry::ERROR_SUCCESS) {
        LogLine::Write(log, 3, u"Home Button Registration- Unable to open registry key");
        return;
    }
    const std::uint32_t message = MainWindow::WMHomeKey;
    if (platform::registry::SetValue(key, className, platform::registry::REG_DWORD,
                                     reinterpret_cast<const std::uint8_t *>(&message),
                                     sizeof message) != platform::registry::ERROR_SUCCESS)
        LogLine::Write(log, 3, u"Home Button Registration- Unable to set registry key");
    if (platform::registry::CloseKey(key) != platform::registry::ERROR_SUCCESS)
        LogLine::Write(log, 3, u"Home Button Registration- Unable to close registry key");
}

} // namespace Trelin
