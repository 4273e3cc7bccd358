// A start while the shell runs: its command line goes to the running window as
// copy-data (two bytes per UTF-16 unit, no terminator) and the start ends with 0;
// when no window takes it, the start says so with a non-zero exit code.
#include "shell/ShellMain.h"

#include "platform/process/NamedMutex.h"
#include "platform/window/Window.h"
#include "tests/shell/app/TempDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Bstrlib::BString;
using Trelin::ShellMain;
namespace window = platform::window;

namespace {

struct Received {
    std::uintptr_t kind = 0;
    std::uint32_t bytes = 0;
    std::u16string text;
    int count = 0;
};
Received g_received;

window::LRESULT RunningShell(window::HWND handle, window::UINT message, window::WPARAM wParam, window::LPARAM lParam)
{
    if (message == window::WM_COPYDATA) {
        const auto *data = reinterpret_cast<const window::COPYDATASTRUCT *>(lParam);
        g_received.kind = data->dwData;
        g_received.bytes = data->cbData;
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
        running = platform::process::NamedMutex::Create(u"Trelin", existed);
        ASSERT_NE(running, nullptr);
        ASSERT_FALSE(existed);
    }

    shelltest::TempDevice device;
    std::unique_ptr<platform::process::NamedMutex> running;
};

TEST_F(SecondInstanceTest, ForwardsItsCommandLineAndEndsWithZero)
{
    ASSERT_TRUE(window::RegisterClass(ShellMain::kClassName, &RunningShell));
    const window::HWND shell = window::CreateWindow(ShellMain::kClassName);
    ASSERT_NE(shell, nullptr);

    const BString line = ShellMain::JoinArguments({"--switchtopage", "Trelin://Home\\Second Page.page"});
    EXPECT_EQ(ShellMain::WinMain(line, window::SW_SHOW), 0);
    EXPECT_EQ(g_received.count, 1);
    EXPECT_EQ(g_received.kind, 1u);
    EXPECT_EQ(g_received.bytes, std::uint32_t(line.length()) * 2) << "no terminator travels";
    EXPECT_EQ(g_received.text, u"--switchtopage \"Trelin://Home\\Second Page.page\"");

    // An empty command line sends nothing and ends all the same.
    EXPECT_EQ(ShellMain::WinMain(BString(), window::SW_SHOW), 0);
    EXPECT_EQ(g_received.count, 1);

    window::DestroyWindow(shell);
    window::UnregisterClass(ShellMain::kClassName);
}

TEST_F(SecondInstanceTest, ACommandLineNobodyTookEndsNonZero)
{
    EXPECT_EQ(ShellMain::WinMain(BString(u"--home"), window::SW_SHOW), ShellMain::kExitNotForwarded);
    EXPECT_EQ(g_received.count, 0);
}

} // namespace
