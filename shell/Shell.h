#pragma once
// Opens the phone's own applications, the message composer and the picture
// picker for the shell's pages. Programs start through the platform's program
// table; one that does not exist here is logged and otherwise ignored, as any
// failure of the platform calls is. UI thread.
#include "foundation/BString.h"
#include "foundation/Event.h"
#include "shell/ShellLocation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Trelin::Services {

class Shell {
public:
    using NavigateEvent = lodrin::event<void(std::int32_t)>;

    static void NavigateTo(ShellLocation location, const Bstrlib::BString &argument);
    // A program path, or "ShellLocation::" followed by a destination's name.
    static void NavigateTo(const Bstrlib::BString &application, const Bstrlib::BString &commandLine);
    static void ComposeMessage(const Bstrlib::BString &service, const Bstrlib::BString &to,
                               const Bstrlib::BString &subject, const Bstrlib::BString &text);
    // The picked picture's path; empty when none was picked.
    static Bstrlib::BString PickPicture(const Bstrlib::BString &initialFolder);

    // Raised with the destination just before it opens (0 for a custom program).
    static NavigateEvent *GetOnNavigateTo();

    // The destination's name as logged; "unknown" for 31 and above and for no name.
    static const char16_t *GetLocationName(std::int32_t location);
    // The text in double quotes such that the platform's splitting gives it back
    // as one argument whatever quotes or backslashes it holds.
    static std::u16string QuoteArgument(std::u16string_view text);
    // The mail composer's command line for a new message, from the names of the
    // device's mail stores and whether it has an Exchange partnership; none when
    // neither a single store nor the partnership decides.
    static std::optional<std::u16string> NewMessageCommandLine(const std::vector<std::u16string> &stores,
                                                               bool partnership);
    // Whether the device syncs mail with an Exchange server (registry partnerships).
    static bool HasExchangePartnership();
};

} // namespace Trelin::Services
