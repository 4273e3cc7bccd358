// The single-instance lock lives in the runtime folder: a start that cannot make it
// ends at once, naming the folder and the reason, before any window exists.
#include "shell/ShellMain.h"

#include "platform/debug/DebugOutput.h"
#include "platform/text/Utf.h"
#include "platform/window/Window.h"
#include "tests/shell/app/TempDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using Trelin::ShellMain;

namespace {

TEST(SingleInstanceLockTest, ALockThatCannotBeMadeEndsTheStartSayingWhy)
{
    shelltest::TempDevice device;
    // Where the locks' folder belongs, a file.
    std::ofstream(device.Runtime() + "/mutex") << "not a folder";
    std::u16string said;
    platform::debug::SetCapture([&](std::u16string_view text) { said += text; });
    const int code = ShellMain::WinMain(Bstrlib::BString(u"--home"), platform::window::SW_SHOW);
    platform::debug::SetCapture({});
    EXPECT_EQ(code, ShellMain::kExitFailedStart);
    EXPECT_EQ(platform::text::ToUtf8(said), "Trelin: WinMain could not create the single-instance lock in " +
                                                device.Runtime() + ": RuntimeFolder: " + device.Runtime() +
                                                "/mutex is not a folder\n");
    EXPECT_EQ(platform::window::FindWindow(ShellMain::kClassName), nullptr);
}

} // namespace
