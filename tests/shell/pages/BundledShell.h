#pragma once
// The bundled content running in this process, with its service modules: the
// shell's folder filled from content/device (with the phone's registry, call
// history, sample contacts and pictures, plus any contacts a test adds), the
// start movie started and the home
// page shown; the engine's traces kept; the pointer and keys
// offered to the movie as the main window offers them.
#include "services/contacts/PoomDatabase.h"
#include "shell/Request.h"
#include "tavra/include/Component.h"
#include "tavra/include/MovieClip.h"
#include "tests/support/Narrow.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/ShellScene.h"
#include "tests/support/TraceCollector.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace pagetest {

class BundledShell {
public:
    // extraContacts: more [contact] blocks for the contact store's seed.
    explicit BundledShell(const std::string &extraContacts = {})
    {
        const char *source = std::getenv("TRELIN_SOURCE_DIR");
        if (!source)
            throw std::runtime_error("TRELIN_SOURCE_DIR is not set");
        const std::string device = std::string(source) + "/content/device";
        const auto copy = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
        // The shell's folder holds the content; the contact store seeds from the
        // device root, whose sample pictures lie under Windows, as do the fonts
        // that texts name.
        std::filesystem::copy(device + "/Windows", shell.content.HostPath(""), copy);
        for (const char *folder : {"Pictures", "Fonts"}) {
            std::filesystem::create_directories(shell.content.HostPath(std::string("Windows/") + folder));
            std::filesystem::copy(device + "/Windows/" + folder, shell.content.HostPath(std::string("Windows/") + folder),
                                  copy);
        }
        // The phone's seeds: its registry, contacts and call history.
        for (const char *seed : {"registry.txt", "contacts.txt", "calllog.txt"})
            std::filesystem::copy_file(device + "/" + seed, shell.content.HostPath(seed));
        if (!extraContacts.empty())
            std::ofstream(shell.content.HostPath("contacts.txt"), std::ios::app) << "\n" << extraContacts;
        shell.host.serviceModules = true;
        // As the registry seed has it.
        shell.host.SetPersistent(Bstrlib::BString(u"Trelin://music.page.hidden"), 1);

        std::ifstream in(shell.content.HostPath("trelin.tvx"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        shell.Start(text, u"trelin.tvx");
        shell.Navigation().NavigateHome();
        shell.Settle();
    }
    BundledShell(const BundledShell &) = delete;
    BundledShell &operator=(const BundledShell &) = delete;

    bool Show(const std::u16string &url)
    {
        if (!shell.Navigation().Navigate(lodrin::URL(Bstrlib::BString(url))))
            return false;
        shell.Settle(60);
        return true;
    }

    // The current page's script state.
    lua_State *PageState()
    {
        Trelin::Request *request = shell.Navigation().GetCurrentRequest();
        tavra::Component *root = request ? request->GetRootComponent() : nullptr;
        return root && root->GetComponentClip() ? root->GetComponentClip()->GetLUAState() : nullptr;
    }
    std::string Eval(const std::string &expression)
    {
        lua_State *L = PageState();
        return L ? testsupport::EvalChunk(L, expression) : "no page";
    }
    double Number(const std::string &expression) { return std::atof(Eval(expression).c_str()); }
    // Runs script text in the page's state: "" or the error.
    std::string Run(const std::string &code)
    {
        lua_State *L = PageState();
        return L ? testsupport::RunChunk(L, code) : "no page";
    }

    void Tap(int x, int y)
    {
        shell.movie->ProcessMouseEvent(tavra::MouseEvent::Down, x, y);
        shell.movie->ProcessMouseEvent(tavra::MouseEvent::Up, x, y);
        shell.Settle();
    }
    // A finger down at (x, y0), moved in even steps a frame apart to (x, y1); it
    // stays down unless lift.
    void Drag(int x, int y0, int y1, int steps, bool lift = true)
    {
        shell.movie->ProcessMouseEvent(tavra::MouseEvent::Down, x, y0);
        shell.Frame();
        for (int i = 1; i <= steps; ++i) {
            shell.movie->ProcessMouseEvent(tavra::MouseEvent::Move, x, y0 + (y1 - y0) * i / steps);
            shell.Frame();
        }
        if (lift)
            shell.movie->ProcessMouseEvent(tavra::MouseEvent::Up, x, y1);
    }
    void Key(unsigned code)
    {
        shell.movie->ProcessKeyEvent(tavra::KeyboardEvent::Down, code, false);
        shell.movie->ProcessKeyEvent(tavra::KeyboardEvent::Up, code, false);
    }

    // The script errors traced, each with the line that follows it, for a failure's message.
    std::string Errors() const
    {
        const std::vector<std::u16string> lines = traces.Traces();
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(u"Lua Error") != std::u16string::npos)
                text += testsupport::Narrow(lines[i]) + (i + 1 < lines.size() ? "\n" + testsupport::Narrow(lines[i + 1]) : "") + "\n";
        return text;
    }

private:
    // The contacts service ends after the shell, whose pages (Calls, People) hold
    // its collections until their scripts close: the next shell's pages then find
    // a service of their own device root, not this one's.
    struct ContactsEnd {
        ~ContactsEnd() { Trelin::services::contacts::PoomDatabase::DestroyInstance(); }
    } contactsEnd;

public:
    testsupport::ShellScene shell;
    // The engine's traces from the start movie on.
    testsupport::TraceCollector traces;
};

} // namespace pagetest
