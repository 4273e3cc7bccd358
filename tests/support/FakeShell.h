#pragma once
// A stand-in for the shell in tests of what starts, watches and closes it: a process
// with a hidden window of the shell's class "Trelin" that ends on a WM_CLOSE carrying
// the shell's guard pair (foundation/SharedKeys.h) and ignores any other, like the shell.
// Each process writes what happens to it to "fake-shell.log" in the runtime folder:
// "<pid> started", "<pid> close honoured", "<pid> close ignored".
//
// A test program becomes the fake shell when it is started under the name
// "trelin.exe" (a link to the test program at "\Windows\trelin.exe" in the device
// root, where the phone starts the shell from), or as the peer role "fake-shell"
// (PeerProcess.h), which says "ready" once its window exists; the role "deaf-shell"
// ignores every close. Header-only: the
// program links SharedKeys with the code under test.
#include "platform/fs/RuntimeFolder.h"
#include "platform/window/Window.h"
#include "foundation/SharedKeys.h"
#include "tests/support/PeerProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <strings.h>
#include <vector>

namespace testsupport {

inline std::string FakeShellLogPath()
{
    return platform::fs::RuntimePath("fake-shell.log");
}

inline void FakeShellNote(const std::string &what)
{
    const std::string line = std::to_string(getpid()) + " " + what + "\n";
    const int fd = open(FakeShellLogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (write(fd, line.data(), line.size()) < 0) {
    }
    close(fd);
}

// The log's lines, oldest first.
inline std::vector<std::string> FakeShellLog()
{
    std::vector<std::string> lines;
    std::ifstream file(FakeShellLogPath());
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

inline size_t FakeShellLogCount(const std::string &what)
{
    size_t count = 0;
    for (const std::string &line : FakeShellLog())
        count += line.size() > what.size() && line.compare(line.size() - what.size(), what.size(), what) == 0;
    return count;
}

// A shell that hears no close at all, to be ended by force.
inline bool g_fakeShellDeaf = false;

inline platform::window::LRESULT FakeShellProc(platform::window::HWND window, platform::window::UINT message,
                                                platform::window::WPARAM wParam, platform::window::LPARAM lParam)
{
    namespace w = platform::window;
    if (message == w::WM_CLOSE) {
        if (!g_fakeShellDeaf && uint32_t(wParam) == Trelin::SharedKeys::CloseGuardWParam() &&
            uint32_t(lParam) == Trelin::SharedKeys::CloseGuardLParam()) {
            FakeShellNote("close honoured");
            w::DestroyWindow(window);
            w::PostQuitMessage(0);
        } else {
            FakeShellNote("close ignored");
        }
        return 0;
    }
    return w::DefWindowProc(window, message, wParam, lParam);
}

// Runs the fake shell until it is closed; its exit code.
inline int RunFakeShell(bool sayReady)
{
    namespace w = platform::window;
    w::RegisterClass(u"Trelin", FakeShellProc);
    const w::HWND window = w::CreateWindow(u"Trelin");
    if (!window) {
        if (sayReady)
            PeerSay("failed");
        return 1;
    }
    FakeShellNote("started");
    if (sayReady)
        PeerSay("ready");
    w::Message message;
    while (w::GetMessage(message) > 0)
        w::DispatchMessage(message);
    return 0;
}

// At namespace scope of a test program: `static const bool fakeShell = testsupport::FakeShellRole();`.
inline bool FakeShellRole()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string first;
    std::getline(file, first, '\0');
    const std::string name = first.substr(first.rfind('/') + 1);
    if (strcasecmp(name.c_str(), "trelin.exe") == 0)
        std::_Exit(RunFakeShell(false));
    PeerRole("deaf-shell", [] {
        g_fakeShellDeaf = true;
        return RunFakeShell(true);
    });
    return PeerRole("fake-shell", [] { return RunFakeShell(true); });
}

} // namespace testsupport
