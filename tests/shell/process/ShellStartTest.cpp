// Starting the shell: a configuration it cannot use ends the start with a clear
// error and a non-zero exit code.
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using shelltest::ShellProcess;

namespace {

std::string Utf16(const std::u16string &text, bool mark)
{
    std::string bytes = mark ? "\xff\xfe" : "";
    for (char16_t unit : text) {
        bytes += char(unit & 0xff);
        bytes += char(unit >> 8);
    }
    return bytes;
}

TEST(ShellStartTest, ABadConfigurationEndsTheStartWithAClearError)
{
    const std::u16string page =
        u"<Navigation><PageGroup Name=\"Root\"><Page Name=\"Home\" Order=\"1\" Default=\"true\" "
        u"PackageName=\"Home\"/></PageGroup></Navigation>";
    struct Case {
        const char *what;
        std::string bytes;
        const char *error;
    };
    const Case cases[] = {
        {"no byte-order mark", Utf16(u"<Application TavraPath=\"Start.tvx\">" + page + u"</Application>", false),
         "Application::Launch could not load the configuration file."},
        {"missing attribute", Utf16(u"<Application>" + page + u"</Application>", true), "deserialization error"},
        {"order is not a number",
         Utf16(u"<Application TavraPath=\"Start.tvx\"><Navigation><PageGroup Name=\"Root\"><Page Name=\"Home\" "
               u"Order=\"abc\" PackageName=\"Home\"/></PageGroup></Navigation></Application>",
               true),
         "deserialization error"},
        {"not XML", Utf16(u"<Application TavraPath=\"Start.tvx\"", true),
         "Application::Launch could not load the configuration file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ShellProcess shell;
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        std::filesystem::create_directories(shell.DevicePath("Windows"));
        std::ofstream(shell.DevicePath("Windows/trelin.xml"), std::ios::binary | std::ios::trunc) << c.bytes;
        ASSERT_TRUE(shell.Start());
        const int status = shell.Wait();
        EXPECT_NE(status, 0);
        EXPECT_NE(status, -1) << "the shell did not end";
        EXPECT_NE(shell.Log().find(std::string("Trelin: ") + c.error), std::string::npos) << shell.Log();
    }
}

} // namespace
