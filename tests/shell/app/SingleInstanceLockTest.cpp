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

// The sockets' folders are checked as the lock's is: with one a link (to a folder
// elsewhere) the shell would run where no forward or --close could reach it.
TEST(SingleInstanceLockTest, ALinkedSocketFolderEndsTheStartSayingWhy)
{
    for (const char *folder : {"windows", "power"}) {
        SCOPED_TRACE(folder);
        testsupport::TempDeviceRoot device{testsupport::TempDeviceRoot::Use::Device};
        const std::string elsewhere = device.Path() + "/elsewhere";
        std::filesystem::create_directories(elsewhere);
        std::filesystem::create_directory_symlink(elsewhere, device.RuntimeFolder() + "/" + folder);
        testsupport::DebugCapture said;
        const int code = ShellMain::WinMain(Bstrlib::BString(u"--home"), platform::window::SW_SHOW);
        EXPECT_EQ(code, ShellMain::kExitFailedStart);
        EXPECT_EQ(platform::text::ToUtf8(said.Text()),
                  "Trelin: cannot use the runtime folder: RuntimeFolder: " + device.RuntimeFolder() + "/" + folder +
                      " is a link, not a folder\n");
        EXPECT_EQ(platform::window::FindWindow(ShellMain::kClassName), nullptr);
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "nothing was made through the link";
    }
}

} // namespace
