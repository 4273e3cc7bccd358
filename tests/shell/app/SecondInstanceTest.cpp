// A start while the shell runs: its command line goes to the running window as
// copy-data (two bytes per UTF-16 unit, no terminator) and the start ends with 0;
// when no window takes it, or the line would be refused, the start says so with a
// non-zero exit code.
#include "shell/ShellMain.h"

#include "platform/process/NamedMutex.h"
#include "platform/text/Utf.h"
#include "platform/window/Window.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/TempDeviceRoot.h"
#include "tests/support/Utf16File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using Bstrlib::BString;
using Trelin::ShellMain;
namespace window = platform::window;

namespace {

// Plays the running shell for a second start made through ShellMain::WinMain. The fixture holds
// the named mutex, so WinMain finds an instance already there, and a window of the shell's class
// receives whatever is forwarded. RunningShell copies each delivery into g_received, and the tests
// compare that record, the exit code and the captured debug text. The mutex must be held before
// WinMain is called, and the window must exist by then if the line is to arrive.
struct Received {
    std::uintptr_t kind = 0;
    std::uint32_t bytes = 0;
    std::u16string text;
    int count = 0;
};
// Global because a window procedure is a plain function with no object to write to; SetUp resets
// it for each test.
Received g_received;

// Answers copy-data with 0, which the sender must accept as success, since the forwarding tests
// expect exit code 0. Other messages get the default handling.
window::LRESULT RunningShell(window::HWND handle, window::UINT message, window::WPARAM wParam, window::LPARAM lParam)
{
    if (message == window::WM_COPYDATA) {
        const auto *data = reinterpret_cast<const window::COPYDATASTRUCT *>(lParam);
        g_received.kind = data->dwData;
        g_received.bytes = data->cbData;
        // The length comes from cbData alone, halved to UTF-16 units, since no terminator follows
        // the text. It is copied because the sender's data is valid only during the call.
        g_received.text.assign(static_cast<const char16_t *>(data->lpData), data->cbData / 2);
        ++g_received.count;
        return 0;
    }
    return window::DefWindowProc(handle, message, wParam, lParam);
}

class SecondInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_received = {};
        bool existed = false;
        // Taking the lock under the shell's name makes this process the first instance. If it
        // existed already, the tests would be measuring somebody else's lock.
        running = platform::process::NamedMutex::Create(u"Trelin", existed);
        ASSERT_NE(running, nullptr);
        ASSERT_FALSE(existed);
    }

    // Comes before the mutex so that the lock is made inside the temporary runtime folder and
    // released before that folder is removed.
    testsupport::TempDeviceRoot device{testsupport::TempDeviceRoot::Use::Device};
    std::unique_ptr<platform::process::NamedMutex> running;
};

TEST_F(SecondInstanceTest, ForwardsItsCommandLineAndEndsWithZero)
{
    ASSERT_TRUE(window::RegisterClass(ShellMain::kClassName, &RunningShell));
    const window::HWND shell = window::CreateWindow(ShellMain::kClassName);
    ASSERT_NE(shell, nullptr);

    // JoinArguments puts quotes round the second argument because of its space, and the quotes
    // travel with the line as the text check below shows.
    const BString line = ShellMain::JoinArguments({"--switchtopage", "Trelin://Home\\Second Page.page"});
    EXPECT_EQ(ShellMain::WinMain(line, window::SW_SHOW), 0);
    EXPECT_EQ(g_received.count, 1);
    EXPECT_EQ(g_received.kind, 1u);
    EXPECT_EQ(g_received.bytes, std::uint32_t(line.length()) * 2) << "no terminator travels";
    EXPECT_EQ(g_received.text, u"--switchtopage \"Trelin://Home\\Second Page.page\"");

    // An empty command line sends nothing and ends all the same.
    EXPECT_EQ(ShellMain::WinMain(BString(), window::SW_SHOW), 0);
    // Still 1 from the call before: the empty line ended with 0 without a second delivery.
    EXPECT_EQ(g_received.count, 1);

    // The window goes before its class, as Win32 requires, and the class must go so that the next
    // test can register the same name.
    window::DestroyWindow(shell);
    window::UnregisterClass(ShellMain::kClassName);
}

// The configuration of the running shell: one page with its visual.
void WriteConfiguration(const std::string &root)
{
    const std::u16string text =
        u"<Application TavraPath=\"trelin.tvx\"><Navigation><PageGroup Name=\"Root\">"
        u"<Page Name=\"home.page\" Order=\"1\" Default=\"true\" PackageName=\"Home\">"
        u"<ComponentReference Name=\"page\" TavraPath=\"pages.tvx\" Component=\"Home\"/></Page>"
        u"</PageGroup></Navigation></Application>";
    // The file is written as UTF-16 little-endian bytes, and in binary mode so that they land
    // unchanged.
    const std::string bytes = testsupport::Utf16Le(text);
    std::filesystem::create_directories(root + "/Windows");
    std::ofstream(root + "/Windows/trelin.xml", std::ios::binary) << bytes;
}

TEST_F(SecondInstanceTest, ALineTheShellWouldRefuseIsNotHandedOver)
{
    ASSERT_TRUE(window::RegisterClass(ShellMain::kClassName, &RunningShell));
    const window::HWND shell = window::CreateWindow(ShellMain::kClassName);
    ASSERT_NE(shell, nullptr);
    // Must be in place before WinMain runs, because the page names on the line are checked against
    // it.
    WriteConfiguration(device.Path());
    testsupport::DebugCapture said;

    // The expected text is only a part of the output, searched for with find, so other debug lines
    // may surround it.
    struct Case {
        std::vector<std::string> arguments;
        const char *said;
    } refused[] = {
        {{"--bogus"}, "Trelin: unrecognised option '--bogus'; nothing was handed to the running shell"},
        {{"--switchtopage"}, "--switchtopage' is missing"},
        {{"--home", "stray"}, "Trelin: unexpected argument 'stray'"},
        {{"--switchtopage", "Trelin://nosuch.page"}, "Trelin: --switchtopage: there is no page 'Trelin://nosuch.page'"},
    };
    for (const Case &c : refused) {
        // Without this a message from an earlier case could satisfy the search.
        said.Clear();
        EXPECT_EQ(ShellMain::WinMain(ShellMain::JoinArguments(c.arguments), window::SW_SHOW),
                  ShellMain::kExitNotForwarded);
        EXPECT_NE(platform::text::ToUtf8(said.Text()).find(c.said), std::string::npos) << platform::text::ToUtf8(said.Text());
    }
    // A refused line is stopped on the sending side, although a window stood ready to take it.
    EXPECT_EQ(g_received.count, 0);

    // Values taken as something else are said, and the line goes all the same.
    said.Clear();
    EXPECT_EQ(ShellMain::WinMain(ShellMain::JoinArguments({"--uimode", "Weird", "--switchtopage", "Trelin://home.page"}),
                                 window::SW_SHOW),
              0);
    // A bad --uimode value only earns a message; unlike an unknown page, it does not hold the line
    // back.
    EXPECT_EQ(g_received.count, 1);
    EXPECT_NE(platform::text::ToUtf8(said.Text()).find("Trelin: --uimode 'Weird' is none of"), std::string::npos);

    window::DestroyWindow(shell);
    window::UnregisterClass(ShellMain::kClassName);
}

TEST_F(SecondInstanceTest, ACommandLineNobodyTookEndsNonZero)
{
    // The lock is held but no window of the class exists, so a valid line has no taker and the
    // exit code says so.
    EXPECT_EQ(ShellMain::WinMain(BString(u"--home"), window::SW_SHOW), ShellMain::kExitNotForwarded);
    EXPECT_EQ(g_received.count, 0);
}

} // namespace
