#include "shell/Shell.h"

#include "platform/clock/Clock.h"
#include "platform/process/Program.h"
#include "platform/registry/RegistryApi.h"
#include "platform/shell/BackgroundPrograms.h"
#include "platform/shell/PicturePicker.h"
#include "platform/shell/TaskBar.h"
#include "platform/text/WideString.h"
#include "platform/text/Utf.h"
#include "platform/window/Window.h"
#include "shell/Application.h"
#include "shell/LogLine.h"

#include <array>

namespace Trelin::Services {

using Bstrlib::BString;
namespace reg = platform::registry;
namespace win = platform::window;

namespace {

constexpr std::uint32_t kMemorySought = 2 * 1024 * 1024;
constexpr win::UINT kCommandMessage = 273;
constexpr std::size_t kPickerBuffer = 260;
constexpr std::size_t kRegistryText = 260;
constexpr std::size_t kStoreNameLimit = 127;
constexpr std::size_t kStoreListLimit = 511;
constexpr char16_t kSyncProvider[] = u"\\{C6D47067-6E92-480E-B0FC-4BA82182FAC7}";

constexpr std::array<const char16_t *, 31> kNames = {
    u"Custom", u"Clock", u"Alarm", u"CalendarAgendaView", u"CalendarDayView", u"CalendarWeekView",
    u"CalendarMonthView", u"CalendarYearView", u"VoiceMail", u"Email", u"EmailCreateMessage", u"EmailAddAccount",
    u"EmailNewMessage", u"EmailReadMessage", u"Messaging", u"MessagingComposeSMS", u"MessagingReadMessage",
    u"MissedCallLog", u"WiFi", u"Dialer", u"PhoneSettings", u"Bluetooth", u"Sound", u"Settings", u"NewContact",
    u"ContactList", u"Opera", u"Album", u"Camera", u"SIMManager", u"Loudwell",
};

// The names the custom form accepts after "ShellLocation::".
constexpr std::array<ShellLocation, 27> kByName = {
    ShellLocation::Clock, ShellLocation::Alarm, ShellLocation::CalendarAgendaView, ShellLocation::CalendarDayView,
    ShellLocation::CalendarWeekView, ShellLocation::CalendarMonthView, ShellLocation::CalendarYearView,
    ShellLocation::VoiceMail, ShellLocation::Email, ShellLocation::EmailCreateMessage,
    ShellLocation::EmailAddAccount, ShellLocation::Messaging, ShellLocation::MessagingComposeSMS,
    ShellLocation::MissedCallLog, ShellLocation::WiFi, ShellLocation::Dialer, ShellLocation::PhoneSettings,
    ShellLocation::Bluetooth, ShellLocation::Sound, ShellLocation::Settings, ShellLocation::NewContact,
    ShellLocation::ContactList, ShellLocation::Opera, ShellLocation::Album, ShellLocation::Camera,
    ShellLocation::SIMManager, ShellLocation::Loudwell,
};

Shell::NavigateEvent &OnNavigateTo()
{
    static Shell::NavigateEvent event;
    return event;
}

void Log(int level, std::u16string_view text)
{
    Application *application = Application::Existing();
    if (!application)
        return;
    LogLine::Write(application->GetScopedLog(BString(u"Shell")), level, LogLine::Stamp(u"Shell") + std::u16string(text));
}

win::HWND MainWindow()
{
    Application *application = Application::Existing();
    return application ? application->GetHWND() : nullptr;
}

void Announce(std::int32_t location)
{
    platform::shell::CloseBackgroundPrograms(kMemorySought);
    OnNavigateTo().invoke(location);
}

// Results are not used: a program that is missing here is only logged.
void Start(std::u16string_view program, std::u16string_view commandLine)
{
    const platform::process::StartResult result = platform::process::StartProgram(program, commandLine);
    if (!result)
        Log(2, u"Start failed: " + platform::text::FromUtf8(result.message));
}

void PostCommand(const char16_t *windowClass, win::WPARAM wParam)
{
    if (win::HWND window = win::FindWindow(windowClass))
        win::PostMessage(window, kCommandMessage, wParam, 0);
}

void OpenSettings()
{
    win::HWND taskBar = win::FindWindow(platform::shell::kTaskBarClass);
    if (!taskBar)
        return;
    // The start menu belongs to the task bar here.
    win::SendMessage(taskBar, 1146, 0, 0);
    win::SendMessage(taskBar, 1125, 1, 0);
}

void OpenBrowserFavorites()
{
    win::HWND browser = win::FindWindow(u"IExplore");
    if (!browser) {
        Start(u"iexplore.exe", u"");
        for (int attempt = 0; attempt < 10 && !browser; ++attempt) {
            platform::clock::Sleep(300);
            browser = win::FindWindow(u"IExplore", u"Internet Explorer");
        }
    }
    if (browser)
        win::SendMessage(browser, kCommandMessage, 2000, 0);
}

std::u16string RegistryText(reg::Key root, std::u16string_view subKey, std::u16string_view name)
{
    std::array<char16_t, kRegistryText> buffer{};
    if (reg::GetString(root, subKey, name, buffer.data(), kRegistryText) != reg::ERROR_SUCCESS)
        return {};
    buffer.back() = 0;
    return std::u16string(buffer.data());
}

bool SyncEnabled(std::u16string_view partner)
{
    std::uint32_t enabled = 0;
    const std::u16string key = u"Software\\Microsoft\\ActiveSync\\Partners\\" + std::u16string(partner) + kSyncProvider;
    return reg::GetDWORD(reg::HKEY_CURRENT_USER, key, u"Enabled", enabled) == reg::ERROR_SUCCESS && enabled == 1;
}

// No message store exists on this platform yet: the device has no mail stores.
std::vector<std::u16string> MailStores()
{
    return {};
}

} // namespace

Shell::NavigateEvent *Shell::GetOnNavigateTo()
{
    return &OnNavigateTo();
}

const char16_t *Shell::GetLocationName(std::int32_t location)
{
    if (location < 0 || location >= static_cast<std::int32_t>(kNames.size()))
        return u"unknown";
    return kNames[static_cast<std::size_t>(location)];
}

std::u16string Shell::QuoteArgument(std::u16string_view text)
{
    std::u16string quoted = u"\"";
    std::size_t slashes = 0;
    for (char16_t c : text) {
        if (c == u'\\') {
            ++slashes;
            continue;
        }
        if (c == u'"') {
            quoted.append(slashes * 2 + 1, u'\\');
        } else {
            quoted.append(slashes, u'\\');
        }
        slashes = 0;
        quoted += c;
    }
    // Backslashes before the closing quote must not escape it.
    quoted.append(slashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

void Shell::NavigateTo(ShellLocation location, const BString &argumentText)
{
    const std::int32_t value = static_cast<std::int32_t>(location);
    const std::u16string argument(argumentText.view());
    Log(0, u"Shellout Type: " + std::u16string(GetLocationName(value)) + u" commandLine: " + argument);
    Announce(value);

    switch (location) {
    case ShellLocation::Clock: Start(u"ctlpnl.exe", u"cplmain.cpl,16,0"); break;
    case ShellLocation::Alarm: Start(u"ctlpnl.exe", u"cplmain.cpl,16,1"); break;
    case ShellLocation::CalendarAgendaView: Start(u"calendar.exe", u"-va"); break;
    case ShellLocation::CalendarDayView: Start(u"calendar.exe", u"-vd"); break;
    case ShellLocation::CalendarWeekView: Start(u"calendar.exe", u"-vw"); break;
    case ShellLocation::CalendarMonthView: Start(u"calendar.exe", u"-vm"); break;
    case ShellLocation::CalendarYearView: Start(u"calendar.exe", u"-vy"); break;
    case ShellLocation::VoiceMail: PostCommand(u"MSCprog", 32767); break;
    case ShellLocation::Email: Start(u"tmail.exe", u"-service " + QuoteArgument(argument)); break;
    case ShellLocation::EmailCreateMessage:
        Start(u"tmail.exe", u"-service " + QuoteArgument(argument) + u" -to \"\"");
        break;
    case ShellLocation::EmailAddAccount: Start(u"tmail.exe", u"-launchnewaccountwizard"); break;
    case ShellLocation::EmailNewMessage:
        Start(u"tmail.exe", NewMessageCommandLine(MailStores(), HasExchangePartnership()).value_or(u""));
        break;
    case ShellLocation::Messaging: Start(u"tmail.exe", u"-service \"SMS\""); break;
    case ShellLocation::MessagingComposeSMS: Start(u"tmail.exe", u"-service \"SMS\" -to \"\""); break;
    case ShellLocation::WiFi: Start(u"WLANSettings.exe", u""); break;
    case ShellLocation::Dialer: Start(u"cprog.exe", u""); break;
    case ShellLocation::PhoneSettings: Start(u"ctlpnl.exe", u"cplmain.cpl,20"); break;
    case ShellLocation::Bluetooth: Start(u"ctlpnl.exe", u"cplmain.cpl,23"); break;
    case ShellLocation::Sound: Start(u"ctlpnl.exe", u"cplmain.cpl,9"); break;
    case ShellLocation::Settings: OpenSettings(); break;
    case ShellLocation::ContactList: Start(u"poutlook.exe", u"contacts"); break;
    case ShellLocation::Opera: Start(u"OperaL.exe", argument); break;
    case ShellLocation::Album: Start(u"QxvAlbum.exe", argument); break;
    case ShellLocation::Camera: Start(u"Camera.exe", argument); break;
    case ShellLocation::SIMManager: Start(u"SIM_MGR.exe", argument); break;
    case ShellLocation::Loudwell: Start(u"Loudwell.exe", argument); break;
    case ShellLocation::IEHome: Start(u"iexplore.exe", u"about:home"); break;
    case ShellLocation::IEFavorites: OpenBrowserFavorites(); break;
    case ShellLocation::MissedCallLog:
    case ShellLocation::NewContact:
        // The phone library's call-log view and the new-contact dialog have no
        // counterpart on this platform.
        Log(2, u"No platform destination for " + std::u16string(GetLocationName(value)));
        break;
    default: break;
    }
}

void Shell::NavigateTo(const BString &applicationText, const BString &commandLineText)
{
    const std::u16string_view application = applicationText.view();
    if (application.empty())
        return;
    constexpr std::u16string_view prefix = u"ShellLocation::";
    if (application.find(prefix) == std::u16string_view::npos) {
        Announce(0);
        const std::u16string commandLine(commandLineText.view());
        Log(0, u"Opening custom process, application=" + std::u16string(application) + u" commandline=" + commandLine);
        Start(application, commandLine);
        return;
    }
    for (ShellLocation location : kByName) {
        if (application == std::u16string(prefix) + GetLocationName(static_cast<std::int32_t>(location))) {
            NavigateTo(location, commandLineText);
            return;
        }
    }
}

void Shell::ComposeMessage(const BString &service, const BString &to, const BString &subject, const BString &text)
{
    Log(0, u"Opening Compose Message.");
    Announce(static_cast<std::int32_t>(ShellLocation::Messaging));
    // Each text stays one argument, whatever quotes it holds.
    Start(u"tmail.exe", u"-service " + QuoteArgument(service.view()) + u" -to " + QuoteArgument(to.view()) +
                            u" -subject " + QuoteArgument(subject.view()) + u" -text " + QuoteArgument(text.view()));
}

BString Shell::PickPicture(const BString &initialFolder)
{
    Log(0, u"Opening Picture Picker");
    platform::shell::PickRequest request;
    request.owner = MainWindow();
    request.initialFolder = std::u16string(initialFolder.view());
    std::u16string path;
    if (!platform::shell::PickPicture(request, path, kPickerBuffer))
        return BString();
    return BString(std::u16string_view(path));
}

std::optional<std::u16string> Shell::NewMessageCommandLine(const std::vector<std::u16string> &stores, bool partnership)
{
    std::u16string joined;
    std::size_t kept = 0;
    std::u16string single;
    for (const std::u16string &full : stores) {
        const std::u16string name = full.substr(0, kStoreNameLimit);
        if (name == u"SMS" || name == u"ActiveSync")
            continue;
        const std::size_t added = name.size() + (kept ? 1 : 0);
        if (joined.size() + added >= kStoreListLimit)
            continue;
        if (kept)
            joined += u',';
        joined += name;
        single = name;
        ++kept;
    }
    if (kept == 1 && !partnership)
        return u"-service " + QuoteArgument(single) + u" -to \"\"";
    if (kept == 0 && partnership)
        return std::u16string(u"-service \"ActiveSync\" -to \"\"");
    return std::nullopt;
}

bool Shell::HasExchangePartnership()
{
    for (const char16_t *partner : {u"Software\\Microsoft\\Windows CE Services\\Partners\\P1",
                                    u"Software\\Microsoft\\Windows CE Services\\Partners\\P2"}) {
        const std::u16string source = RegistryText(reg::HKEY_LOCAL_MACHINE, partner, u"DataSourceID");
        if (!source.empty() && SyncEnabled(source))
            return true;
    }
    reg::Key partners{};
    if (reg::CreateKey(reg::HKEY_CURRENT_USER, u"Software\\Microsoft\\ActiveSync\\Partners", partners) !=
        reg::ERROR_SUCCESS)
        return false;
    bool found = false;
    std::u16string name;
    for (std::uint32_t i = 0; !found && reg::EnumKey(partners, i, name) == reg::ERROR_SUCCESS; ++i) {
        const std::u16string title =
            RegistryText(reg::HKEY_CURRENT_USER, u"Software\\Microsoft\\ActiveSync\\Partners\\" + name, u"Name");
        found = platform::text::CompareNoCase(title.c_str(), u"Microsoft Exchange") == 0 && SyncEnabled(name);
    }
    reg::CloseKey(partners);
    return found;
}

} // namespace Trelin::Services
