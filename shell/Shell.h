#pragma once
// Opens the phone's own applications, the message composer and the picture
// picker for the shell's pages. Programs start through the platform's program
// table. A destination that cannot open (its program is not here, its window is
// missing) is logged and reported to the caller, and OnNavigateTo is not raised for
// it: pages that pause while another program is in front keep running. UI thread.
#include "foundation/BString.h"
#include "foundation/Event.h"
#include "foundation/IScopedLog.h"
#include "platform/window/WindowTypes.h"
#include "shell/ShellLocation.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Trelin::Services {

class Shell {
public:
    using NavigateEvent = lodrin::event<void(std::int32_t)>;

    // What became of a destination: opened, or why not.
    struct Outcome {
        bool opened = false;
        std::u16string failure;
        explicit operator bool() const noexcept { return opened; }
    };

    // What the destinations use of whoever owns the shell's logs and window (the
    // application): the log "Shell" and the window that owns the picture picker,
    // each as it is at the time of asking.
    struct Owner {
        std::function<boost::intrusive_ptr<Log::IScopedLog>()> log;
        std::function<platform::window::HWND()> window;
    };
    // The owner hands itself in when it is made; without one nothing is logged and
    // the picker has no owner window.
    static void Attach(const void *owner, Owner what);
    // Takes it back when it is still that owner's (a newer owner keeps its own).
    static void Detach(const void *owner);

    static Outcome NavigateTo(ShellLocation location, const Bstrlib::BString &argument);
    // Whether the destination's program is on this phone, asked without starting
    // it, so that a page offers only what can open. A destination that starts no
    // program answers true: it is only known by trying.
    static bool CanOpen(ShellLocation location);
    // A program path, or "ShellLocation::" followed by a destination's name.
    static Outcome NavigateTo(const Bstrlib::BString &application, const Bstrlib::BString &commandLine);
    static Outcome ComposeMessage(const Bstrlib::BString &service, const Bstrlib::BString &to,
                                  const Bstrlib::BString &subject, const Bstrlib::BString &text);
    // The picked picture's path; empty when none was picked.
    static Bstrlib::BString PickPicture(const Bstrlib::BString &initialFolder);

    // Raised with the destination just before it opens (0 for a custom program);
    // also for the destinations that open nothing by design (13, 16, 33 and above).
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
