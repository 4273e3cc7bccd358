/*
 * Opens other programs and system screens for the shell and tells listeners where it is heading.
 * NavigateTo turns a destination or a program name into a program start, a window message or a
 * refusal, and the outcome carries the reason when nothing was opened. The navigation event and
 * the attached owner's callbacks are statics shared by all callers; without an owner, logging is
 * silent and the picture picker gets no parent window. The new-message command line is worked out
 * from the mail stores and the sync partnership found in the registry.
 */
#include "shell/Shell.h"

#include "platform/clock/Clock.h"
#include "platform/process/Program.h"
#include "platform/process/ProgramTable.h"
#include "platform/registry/RegistryApi.h"
#include "platform/shell/BackgroundPrograms.h"
#include "platform/shell/PicturePicker.h"
#include "platform/shell/TaskBar.h"
#include "platform/text/Utf.h"
#include "platform/text/WideString.h"
#include "platform/window/Window.h"
#include "services/common/LogLine.h"

#include <array>
#include <utility>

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

// The index is the numeric value of ShellLocation, so the order must follow the enumerators. The
// custom form compares against these texts too, which makes a changed spelling change what callers
// may pass.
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

// Created on first use, so a connection made during static initialization elsewhere still finds a
// constructed event.
Shell::NavigateEvent &OnNavigateTo()
{
    static Shell::NavigateEvent event;
    return event;
}

// The owner pointer serves only as an identity for Detach and is not dereferenced here; the
// callbacks are in what.
struct Attached {
    const void *owner = nullptr;
    Shell::Owner what;
};

Attached &Current()
{
    static Attached attached;
    return attached;
}

void Log(int level, std::u16string_view text)
{
    const Attached &attached = Current();
    if (!attached.what.log)
        return;
    LogLine::Write(attached.what.log(), level, LogLine::Stamp(u"Shell") + std::u16string(text));
}

win::HWND MainWindow()
{
    const Attached &attached = Current();
    return attached.what.window ? attached.what.window() : nullptr;
}

void Raise(std::int32_t location)
{
    OnNavigateTo().invoke(location);
}

Shell::Outcome Opened()
{
    return {true, {}};
}

// For attempts that went wrong: the reason is logged at level 2 and returned. Requests that open
// nothing by design build their outcome directly and so leave no such log line.
Shell::Outcome Failed(std::u16string why)
{
    Log(2, u"Could not open: " + why);
    return {false, std::move(why)};
}

bool Present(std::u16string_view program)
{
    return !platform::process::ProgramTable::Instance().Resolve(program).empty();
}

// The program a destination starts; empty for those that start none.
std::u16string_view ProgramOf(ShellLocation location)
{
    // These names serve both CanOpen and NavigateTo, so the check and the start agree on the
    // program. Destinations reached through a window, such as VoiceMail and Settings, fall to the
    // empty default.
    switch (location) {
    case ShellLocation::Clock:
    case ShellLocation::Alarm:
    case ShellLocation::PhoneSettings:
    case ShellLocation::Bluetooth:
    case ShellLocation::Sound: return u"ctlpnl.exe";
    case ShellLocation::CalendarAgendaView:
    case ShellLocation::CalendarDayView:
    case ShellLocation::CalendarWeekView:
    case ShellLocation::CalendarMonthView:
    case ShellLocation::CalendarYearView: return u"calendar.exe";
    case ShellLocation::Email:
    case ShellLocation::EmailCreateMessage:
    case ShellLocation::EmailAddAccount:
    case ShellLocation::EmailNewMessage:
    case ShellLocation::Messaging:
    case ShellLocation::MessagingComposeSMS: return u"tmail.exe";
    case ShellLocation::WiFi: return u"WLANSettings.exe";
    case ShellLocation::Dialer: return u"cprog.exe";
    case ShellLocation::ContactList: return u"poutlook.exe";
    case ShellLocation::Opera: return u"OperaL.exe";
    case ShellLocation::Album: return u"QxvAlbum.exe";
    case ShellLocation::Camera: return u"Camera.exe";
    case ShellLocation::SIMManager: return u"SIM_MGR.exe";
    case ShellLocation::Loudwell: return u"Loudwell.exe";
    case ShellLocation::IEHome: return u"iexplore.exe";
    default: return {};
    }
}

// A program that is not here is still asked for, so that the platform records the
// failed start as it records every start.
Shell::Outcome Start(std::u16string_view program, std::u16string_view commandLine)
{
    const platform::process::StartResult result = platform::process::StartProgram(program, commandLine);
    // A failed start hands back the platform's own message, converted from UTF-8, as the reason.
    if (!result)
        return Failed(platform::text::FromUtf8(result.message));
    return Opened();
}

// Pages hear of a destination only when it is there to open.
Shell::Outcome Open(std::int32_t location, std::u16string_view program, std::u16string_view commandLine)
{
    if (Present(program))
        Raise(location);
    return Start(program, commandLine);
}

// Success means that the command was queued, not that the window has acted on it. Listeners are
// told once the window is found, thus even when the posting then fails.
Shell::Outcome PostCommand(std::int32_t location, const char16_t *windowClass, win::WPARAM wParam)
{
    win::HWND window = win::FindWindow(windowClass);
    if (!window)
        return Failed(u"no window of class " + std::u16string(windowClass));
    Raise(location);
    if (!win::PostMessage(window, kCommandMessage, wParam, 0))
        return Failed(u"the window of class " + std::u16string(windowClass) + u" did not take the command");
    return Opened();
}

Shell::Outcome OpenSettings(std::int32_t location)
{
    win::HWND taskBar = win::FindWindow(platform::shell::kTaskBarClass);
    if (!taskBar)
        return Failed(u"no task bar to open the settings from");
    Raise(location);
    // The start menu belongs to the task bar here.
    win::SendMessage(taskBar, 1146, 0, 0);
    // SendMessage returns only after the window has handled the message, so the first one is
    // finished before this one goes out.
    win::SendMessage(taskBar, 1125, 1, 0);
    return Opened();
}

Shell::Outcome OpenBrowserFavorites(std::int32_t location)
{
    win::HWND browser = win::FindWindow(u"IExplore");
    if (!browser) {
        // Open raises the event itself when the program is present, so the raise further down is
        // kept to the branch where the browser was already running.
        Shell::Outcome started = Open(location, u"iexplore.exe", u"");
        if (!started)
            return started;
        // Waits 300 ms before each look and gives up after 10, so the calling thread is held for
        // about 3 seconds at the longest. The loop ends at the first window found, and this search
        // asks for the title as well as the class.
        for (int attempt = 0; attempt < 10 && !browser; ++attempt) {
            platform::clock::Sleep(300);
            browser = win::FindWindow(u"IExplore", u"Internet Explorer");
        }
        if (!browser)
            return Failed(u"the browser's window did not appear");
    } else {
        Raise(location);
    }
    win::SendMessage(browser, kCommandMessage, 2000, 0);
    return Opened();
}

std::u16string RegistryText(reg::Key root, std::u16string_view subKey, std::u16string_view name)
{
    std::array<char16_t, kRegistryText> buffer{};
    // A value that cannot be read comes back as empty text, which HasExchangePartnership treats
    // like a value that is not set.
    if (reg::GetString(root, subKey, name, buffer.data(), kRegistryText) != reg::ERROR_SUCCESS)
        return {};
    // Forces an end mark into the last place, so that building the string from the pointer cannot
    // run past the buffer.
    buffer.back() = 0;
    return std::u16string(buffer.data());
}

bool SyncEnabled(std::u16string_view partner)
{
    std::uint32_t enabled = 0;
    const std::u16string key = u"Software\\Microsoft\\ActiveSync\\Partners\\" + std::u16string(partner) + kSyncProvider;
    // A missing or unreadable value counts as off, and so does any number other than 1.
    return reg::GetDWORD(reg::HKEY_CURRENT_USER, key, u"Enabled", enabled) == reg::ERROR_SUCCESS && enabled == 1;
}

// No message store exists on this platform yet: the device has no mail stores.
std::vector<std::u16string> MailStores()
{
    return {};
}

} // namespace

// The new owner replaces the current one whole; callbacks are not merged or stacked.
void Shell::Attach(const void *owner, Owner what) { Current() = Attached{owner, std::move(what)}; }

void Shell::Detach(const void *owner)
{
    // Compared first, so that an old owner detaching late does not take away the callbacks of the
    // one that replaced it.
    if (Current().owner == owner)
        Current() = Attached();
}

Shell::NavigateEvent *Shell::GetOnNavigateTo()
{
    return &OnNavigateTo();
}

const char16_t *Shell::GetLocationName(std::int32_t location)
{
    // Callers may pass any number; negative values and those from 31 up get a fixed text instead
    // of reaching outside the table.
    if (location < 0 || location >= static_cast<std::int32_t>(kNames.size()))
        return u"unknown";
    return kNames[static_cast<std::size_t>(location)];
}

// Wraps text in quotes so that a program splitting its command line by the usual Windows rules
// reads it back as one argument. Backslashes are counted and held back, because their number
// depends on what follows: before an ordinary character they stay as they are, before a quote they
// are doubled. Empty text gives a pair of quotes, so the argument keeps its place.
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
            // Doubles the waiting backslashes and adds one for the quote itself: one backslash
            // before a quote becomes three backslashes and the quote.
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

bool Shell::CanOpen(ShellLocation location)
{
    const std::u16string_view program = ProgramOf(location);
    // A destination without a program of its own answers true unchecked, so NavigateTo can still
    // fail for it; VoiceMail, for one, depends on a window that is looked up only then.
    return program.empty() || Present(program);
}

Shell::Outcome Shell::NavigateTo(ShellLocation location, const BString &argumentText)
{
    const std::int32_t value = static_cast<std::int32_t>(location);
    const std::u16string argument(argumentText.view());
    Log(0, u"Shellout Type: " + std::u16string(GetLocationName(value)) + u" commandLine: " + argument);
    // Runs ahead of the switch, hence also for destinations that end up opening nothing.
    platform::shell::CloseBackgroundPrograms(kMemorySought);

    switch (location) {
    case ShellLocation::Clock: return Open(value, ProgramOf(location), u"cplmain.cpl,16,0");
    case ShellLocation::Alarm: return Open(value, ProgramOf(location), u"cplmain.cpl,16,1");
    case ShellLocation::CalendarAgendaView: return Open(value, ProgramOf(location), u"-va");
    case ShellLocation::CalendarDayView: return Open(value, ProgramOf(location), u"-vd");
    case ShellLocation::CalendarWeekView: return Open(value, ProgramOf(location), u"-vw");
    case ShellLocation::CalendarMonthView: return Open(value, ProgramOf(location), u"-vm");
    case ShellLocation::CalendarYearView: return Open(value, ProgramOf(location), u"-vy");
    case ShellLocation::VoiceMail: return PostCommand(value, u"MSCprog", 32767);
    // The argument is quoted here and becomes the single value of -service, even if it contains
    // spaces.
    case ShellLocation::Email: return Open(value, ProgramOf(location), u"-service " + QuoteArgument(argument));
    case ShellLocation::EmailCreateMessage:
        return Open(value, ProgramOf(location), u"-service " + QuoteArgument(argument) + u" -to \"\"");
    case ShellLocation::EmailAddAccount: return Open(value, ProgramOf(location), u"-launchnewaccountwizard");
    case ShellLocation::EmailNewMessage:
        // MailStores returns an empty list, so the result rests on the partnership alone: with
        // one, the ActiveSync service is named; without one, value_or gives an empty command line
        // and the program starts with no arguments.
        return Open(value, ProgramOf(location),
                    NewMessageCommandLine(MailStores(), HasExchangePartnership()).value_or(u""));
    case ShellLocation::Messaging: return Open(value, ProgramOf(location), u"-service \"SMS\"");
    case ShellLocation::MessagingComposeSMS: return Open(value, ProgramOf(location), u"-service \"SMS\" -to \"\"");
    case ShellLocation::WiFi: return Open(value, ProgramOf(location), u"");
    case ShellLocation::Dialer: return Open(value, ProgramOf(location), u"");
    case ShellLocation::PhoneSettings: return Open(value, ProgramOf(location), u"cplmain.cpl,20");
    case ShellLocation::Bluetooth: return Open(value, ProgramOf(location), u"cplmain.cpl,23");
    case ShellLocation::Sound: return Open(value, ProgramOf(location), u"cplmain.cpl,9");
    case ShellLocation::Settings: return OpenSettings(value);
    case ShellLocation::ContactList: return Open(value, ProgramOf(location), u"contacts");
    // From here to the last of the five programs that take it, the argument is passed on as the
    // whole command line, so the caller does any quoting.
    case ShellLocation::Opera: return Open(value, ProgramOf(location), argument);
    case ShellLocation::Album: return Open(value, ProgramOf(location), argument);
    case ShellLocation::Camera: return Open(value, ProgramOf(location), argument);
    case ShellLocation::SIMManager: return Open(value, ProgramOf(location), argument);
    case ShellLocation::Loudwell: return Open(value, ProgramOf(location), argument);
    case ShellLocation::IEHome: return Open(value, ProgramOf(location), u"about:home");
    case ShellLocation::IEFavorites: return OpenBrowserFavorites(value);
    case ShellLocation::MissedCallLog:
    case ShellLocation::NewContact:
        // The phone library's call-log view and the new-contact dialog have no
        // counterpart on this platform.
        return Failed(u"no platform destination for " + std::u16string(GetLocationName(value)));
    default:
        // Custom, the two read-message destinations and unknown numbers open nothing
        // by design; pages are told all the same.
        Raise(value);
        return {false, std::u16string(GetLocationName(value)) + u" opens nothing"};
    }
}

Shell::Outcome Shell::NavigateTo(const BString &applicationText, const BString &commandLineText)
{
    const std::u16string_view application = applicationText.view();
    // An empty name is refused before background programs are closed or anything is logged.
    if (application.empty())
        return {false, u"no program named"};
    constexpr std::u16string_view prefix = u"ShellLocation::";
    // The prefix counts wherever it stands in the text, and such a text is never started as a
    // program. The loop below then needs the whole text to match.
    if (application.find(prefix) == std::u16string_view::npos) {
        platform::shell::CloseBackgroundPrograms(kMemorySought);
        const std::u16string commandLine(commandLineText.view());
        Log(0, u"Opening custom process, application=" + std::u16string(application) + u" commandline=" + commandLine);
        // Listeners get location 0, whose name in the table is Custom.
        return Open(0, application, commandLine);
    }
    for (ShellLocation location : kByName) {
        // The comparison is exact, including case: "ShellLocation::Clock" goes on to the Clock
        // destination with the command line as its argument, while
        // "ShellLocation::EmailNewMessage" is not in kByName and ends below as no destination.
        if (application == std::u16string(prefix) + GetLocationName(static_cast<std::int32_t>(location)))
            return NavigateTo(location, commandLineText);
    }
    return {false, std::u16string(application) + u" is not a destination"};
}

// Starts the mail program directly instead of going through NavigateTo, but listeners still hear
// of Messaging. A field left empty is sent as a pair of quotes, so each option keeps a value of
// its own.
Shell::Outcome Shell::ComposeMessage(const BString &service, const BString &to, const BString &subject,
                                     const BString &text)
{
    Log(0, u"Opening Compose Message.");
    platform::shell::CloseBackgroundPrograms(kMemorySought);
    // Each text stays one argument, whatever quotes it holds.
    return Open(static_cast<std::int32_t>(ShellLocation::Messaging), u"tmail.exe",
                u"-service " + QuoteArgument(service.view()) + u" -to " + QuoteArgument(to.view()) + u" -subject " +
                    QuoteArgument(subject.view()) + u" -text " + QuoteArgument(text.view()));
}

BString Shell::PickPicture(const BString &initialFolder)
{
    Log(0, u"Opening Picture Picker");
    platform::shell::PickRequest request;
    request.owner = MainWindow();
    request.initialFolder = std::u16string(initialFolder.view());
    std::u16string path;
    // When the picker reports no choice, the caller gets an empty string and has to test for that.
    if (!platform::shell::PickPicture(request, path, kPickerBuffer))
        return BString();
    return BString(std::u16string_view(path));
}

// Picks a service only when the choice is clear. One usable store and no partnership names that
// store; no usable store and a partnership names ActiveSync. The remaining cases, which are
// nothing at all, both kinds together or several stores, give no value and leave the decision to
// the caller.
std::optional<std::u16string> Shell::NewMessageCommandLine(const std::vector<std::u16string> &stores, bool partnership)
{
    std::u16string joined;
    std::size_t kept = 0;
    std::u16string single;
    for (const std::u16string &full : stores) {
        // Cut to 127 characters before the comparison and the count, so both work on the shortened
        // name.
        const std::u16string name = full.substr(0, kStoreNameLimit);
        if (name == u"SMS" || name == u"ActiveSync")
            continue;
        // Counts the comma that goes before every name but the first.
        const std::size_t added = name.size() + (kept ? 1 : 0);
        // The joined list stays at 510 characters or fewer. With 500 in it, a name of 10 adds 11
        // and is skipped, while one of 9 adds 10 and fits. Skipping does not end the loop, so a
        // shorter name later on can still be taken.
        if (joined.size() + added >= kStoreListLimit)
            continue;
        if (kept)
            joined += u',';
        joined += name;
        // Overwritten by each kept name, so it is read only when kept is 1 and it must be the sole
        // one.
        single = name;
        ++kept;
    }
    if (kept == 1 && !partnership)
        return u"-service " + QuoteArgument(single) + u" -to \"\"";
    if (kept == 0 && partnership)
        return std::u16string(u"-service \"ActiveSync\" -to \"\"");
    return std::nullopt;
}

// Looks in two places. The P1 and P2 entries of the machine each give a DataSourceID, which names
// a partner key of the user; one with sync enabled settles it. Otherwise the user's partner keys
// are gone through for one titled Microsoft Exchange, in any letter case, that has sync enabled.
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
    // Found is tested first, so the search stops at the first match; otherwise it runs until
    // EnumKey reports anything but success, which normally means the keys are used up.
    for (std::uint32_t i = 0; !found && reg::EnumKey(partners, i, name) == reg::ERROR_SUCCESS; ++i) {
        const std::u16string title =
            RegistryText(reg::HKEY_CURRENT_USER, u"Software\\Microsoft\\ActiveSync\\Partners\\" + name, u"Name");
        found = platform::text::CompareNoCase(title.c_str(), u"Microsoft Exchange") == 0 && SyncEnabled(name);
    }
    // The loop has no return inside it, so the key is closed whether or not a partner was found.
    reg::CloseKey(partners);
    return found;
}

} // namespace Trelin::Services
