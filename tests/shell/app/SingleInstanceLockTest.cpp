// The single-instance lock lives in the runtime folder: a start that cannot make it
// ends at once, naming the folder and the reason, before any window exists.
#include "shell/ShellMain.h"

#include "platform/text/Utf.h"
#include "platform/window/Window.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using Trelin::ShellMain;

namespace {

TEST(SingleInstanceLockTest, ALockThatCannotBeMadeEndsTheStartSayingWhy)
{
    testsupport::TempDeviceRoot device{testsupport::TempDeviceRoot::Use::Device};
    // Where the locks' folder belongs, a file.
    std::ofstream(device.RuntimeFolder() + "/mutex") << "not a folder";
    testsupport::DebugCapture said;
    const int code = ShellMain::WinMain(Bstrlib::BString(u"--home"), platform::window::SW_SHOW);
    EXPECT_EQ(code, ShellMain::kExitFailedStart);
    EXPECT_EQ(platform::text::ToUtf8(said.Text()),
              "Trelin: could not create the single-instance lock in " + device.RuntimeFolder() +
                  ": RuntimeFolder: " + device.RuntimeFolder() + "/mutex is not a folder\n");
    EXPECT_EQ(platform::window::FindWindow(ShellMain::kClassName), nullptr);
}

} // namespace
