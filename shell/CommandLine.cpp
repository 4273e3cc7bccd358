#include "shell/CommandLine.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/process/Program.h"
#include "platform/registry/RegistryApi.h"
#include "shell/Application.h"
#include "shell/LogLine.h"
#include "shell/Navigation.h"
#include "tavra/include/URL.h"

#include <boost/program_options.hpp>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace Trelin {

using Bstrlib::BString;
namespace po = boost::program_options;

namespace {

BString g_lastTestCommandLine;

std::wstring Wide(std::u16string_view text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            wide.push_back(wchar_t(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else {
            wide.push_back(wchar_t(unit));
        }
    }
    return wide;
}

BString Narrow(const std::wstring &wide)
{
    std::u16string text;
    text.reserve(wide.size());
    for (wchar_t c : wide) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code >= 0x10000) {
            text.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
            text.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            text.push_back(char16_t(code));
        }
    }
    return BString(text);
}

std::u16string Utf16(const char *text)
{
    std::u16string out;
    for (const char *p = text; *p; ++p)
        out.push_back(char16_t(static_cast<unsigned char>(*p)));
    return out;
}

po::options_description Options(Application *application)
{
    auto log = [application](const std::u16string &text) {
        if (application)
            LogLine::Write(application->GetScopedLog(BString(u"trelinmain")), 3, text);
    };
    // Refusals of the safe forms are reported and the rest of the line goes on.
    auto guarded = [log](auto action) {
        return [log, action](const std::wstring &value) {
            try {
                action(value);
            } catch (const std::runtime_error &error) {
                log(Utf16(error.what()));
            }
        };
    };

    po::options_description options("Allowed options", 80);
    options.add_options()
        ("switchtopage", po::wvalue<std::wstring>()->notifier([application](const std::wstring &page) {
             if (application && application->GetNavigation())
                 application->GetNavigation()->Navigate(lodrin::URL(Narrow(page)));
         }), "Navigate to the specified page")
        ("uimode", po::wvalue<std::wstring>()->notifier([application](const std::wstring &mode) {
             if (!application)
                 return;
             const BString text = Narrow(mode);
             if (text.caselessEqual(BString(u"noframeworkui")))
                 application->SetUIMode(Application::NoFrameworkUI);
             else if (text.caselessEqual(BString(u"fullscreen")))
                 application->SetUIMode(Application::Fullscreen);
             else
                 application->SetUIMode(Application::Normal);
         }), "Switch UI modes. Valid values are 'Normal', 'NoFrameworkUI', and 'Fullscreen'")
        ("setrootpath", po::wvalue<std::wstring>()->notifier([application](const std::wstring &path) {
             if (application)
                 application->SetRootFolder(Narrow(path));
         }), "Sets the root path where we will search for packages and page files")
        ("setting", po::wvalue<std::vector<std::wstring>>()->multitoken()->zero_tokens()->composing()->notifier(
             [application](const std::vector<std::wstring> &settings) {
                 if (!application)
                     return;
                 for (const std::wstring &setting : settings) {
                     const std::size_t equals = setting.find(L'=');
                     if (equals == std::wstring::npos)
                         continue;
                     application->GetStore()->SetStringValue(Services::Store::kMemoryProvider,
                                                             Narrow(setting.substr(0, equals)),
                                                             Narrow(setting.substr(equals + 1)));
                 }
             }),
         "Set application settings, settingName=settingValue settingName2=settingValue2")
        ("enabletrace", "Enables tracing... Use --settracefile if tracing to file is desired, otherwise trace will "
                        "only be sent to OutputDebugString")
        ("disabletrace", "Disables tracing.")
        ("settracefile", po::wvalue<std::wstring>()->notifier(guarded([application](const std::wstring &path) {
             if (application)
                 application->SetTraceFile(Narrow(path));
         })), "Sets the path of a file in which trace messages will be logged if enabled.")
        ("settracesocket", po::wvalue<std::wstring>()->notifier(guarded([application](const std::wstring &target) {
             if (application)
                 application->SetTraceSocket(Narrow(target));
         })), "Sets the ip address and port to connect to to send trace messages.")
        ("back", "Navigates back on in the history stack.")
        ("close", "Closes Trelin.")
        ("home", "Navigates Trelin to its Home.")
        ("pushontohistory", po::wvalue<std::wstring>()->notifier([application](const std::wstring &page) {
             if (application && application->GetNavigation())
                 application->GetNavigation()->PushOntoHistory(lodrin::URL(Narrow(page)));
         }), "Adds history entry to the history stack")
        ("hide", po::wvalue<std::wstring>(), "Hides a trelin page")
        ("show", po::wvalue<std::wstring>(), "Shows a trelin page");
    return options;
}

// Nobody but the registry's owner may write it (or the folder it lives in), so a
// value found there was written by this user.
bool RegistryIsPrivate()
{
    namespace fs = std::filesystem;
    constexpr fs::perms kOthersWrite = fs::perms::group_write | fs::perms::others_write;
    std::error_code error;
    const fs::path root(platform::fs::DeviceRoot());
    for (const fs::path &path : {root, root / "registry.db"}) {
        const fs::file_status status = fs::status(path, error);
        if (error || (status.permissions() & kOthersWrite) != fs::perms::none)
            return false;
    }
    return true;
}

} // namespace

std::string CommandLine::Describe()
{
    std::ostringstream out;
    out << Options(nullptr);
    return out.str();
}

void CommandLine::ProcessCommandLine(const BString &commandLine)
{
    if (Application *application = Application::Existing())
        ProcessCommandLine(*application, commandLine);
}

void CommandLine::ProcessCommandLine(Application &application, const BString &commandLine)
{
    po::options_description options = Options(&application);
    po::variables_map values;
    try {
        std::vector<std::wstring> arguments;
        for (const std::u16string &argument :
             platform::process::SplitCommandLine(std::u16string_view(commandLine, size_t(commandLine.length()))))
            arguments.push_back(Wide(argument));
        po::store(po::wcommand_line_parser(arguments).options(options).run(), values);
    } catch (const po::error &error) {
        LogLine::Write(application.GetScopedLog(BString(u"trelinmain")), 3,
                       u"ProcessCommandLine refused the command line: " + Utf16(error.what()));
        return;
    }
    po::notify(values);

    if (values.count("enabletrace"))
        application.SetTracing(true);
    if (values.count("disabletrace"))
        application.SetTracing(false);
    if (values.count("back") && application.GetNavigation())
        application.GetNavigation()->NavigateBack();
    if (values.count("close"))
        application.SetCloseRequested(true);
    if (values.count("home") && application.GetNavigation())
        application.GetNavigation()->NavigateHome();
}

void CommandLine::OnTestCommandLineChanged(Application &application)
{
    std::vector<char16_t> buffer(100001, u'\0');
    if (platform::registry::GetString(platform::registry::HKEY_CURRENT_USER, kTestCommandLineKey,
                                      kTestCommandLineValue, buffer.data(), std::uint32_t(buffer.size())) !=
        platform::registry::ERROR_SUCCESS)
        return;
    const BString text(buffer.data());
    if (text.length() == 0 || text == g_lastTestCommandLine)
        return;
    if (!RegistryIsPrivate()) {
        LogLine::Write(application.GetScopedLog(BString(u"trelinmain")), 3,
                       u"The test command line is ignored: others may write the registry");
        return;
    }
    g_lastTestCommandLine = text;
    ProcessCommandLine(application, text);
}

const BString &CommandLine::GetLastTestCommandLine() { return g_lastTestCommandLine; }

} // namespace Trelin
