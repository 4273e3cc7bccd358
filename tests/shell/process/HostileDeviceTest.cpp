// A device root that works against the shell: files that are not files, a script
// that never returns, links out of the log folder, a configuration of absurd size.
// The shell refuses each with a clear error and, where it can, goes on: later
// starts still reach it.
#include "shell/ConfigurationLoader.h"
#include "tests/shell/process/FixtureContent.h"
#include "tests/shell/process/ShellProcess.h"
#include "tests/support/Utf16File.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using shelltest::ShellProcess;

namespace {

namespace fs = std::filesystem;

constexpr shelltest::Rgb kRed{255, 0, 0};
constexpr shelltest::Rgb kGreen{0, 255, 0};

std::u16string ReadUtf16(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
}

class HostileDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
    }

    std::string Windows(const std::string &name) const
    {
        return shelltest::DeviceFile(shell.DevicePath(""), "Windows/" + name);
    }

    // The home page's own script ran and its page is drawn.
    ::testing::AssertionResult HomeShown()
    {
        if (!shell.WaitForLog("home page loaded"))
            return ::testing::AssertionFailure() << "no home page:\n" << shell.Log();
        if (!shell.WaitForPixel(shelltest::kPageX, shelltest::kPageY, kRed))
            return ::testing::AssertionFailure() << "the home page is not drawn:\n" << shell.Log();
        return ::testing::AssertionSuccess();
    }

    // A later start still reaches the running shell, which then closes.
    void ClosesOnRequest()
    {
        EXPECT_EQ(shell.RunInstance({"--close"}), 0);
        EXPECT_EQ(shell.Wait(), 0) << shell.Log();
    }

    ShellProcess shell;
};

TEST_F(HostileDeviceTest, AFifoAsTheStartMovieEndsTheStartWithAnError)
{
    shelltest::WriteFixtureContent(shell.DevicePath(""));
    fs::remove(Windows("Start.tvx"));
    ASSERT_EQ(mkfifo(Windows("Start.tvx").c_str(), 0600), 0);
    ASSERT_TRUE(shell.Start());
    const int status = shell.Wait();
    EXPECT_NE(status, -1) << "the shell hangs on the FIFO";
    EXPECT_NE(status, 0);
    EXPECT_NE(shell.Log().find("Application::Launch could not create Trelin.tvx movie"), std::string::npos)
        << shell.Log();
}

TEST_F(HostileDeviceTest, AFifoAsAPageScriptIsNotRunAndTheShellGoesOn)
{
    shelltest::WriteFixtureContent(shell.DevicePath(""));
    // The home page also runs a script file of its own: a FIFO.
    std::u16string configuration = ReadUtf16(Windows("trelin.xml"));
    const std::u16string home = u"PackageName=\"Home\"";
    const std::size_t at = configuration.find(home);
    ASSERT_NE(at, std::u16string::npos);
    configuration.insert(at + home.size(), u" ExternalScriptPath=\"Home.lua\"");
    testsupport::WriteUtf16File(Windows("trelin.xml"), configuration);
    ASSERT_EQ(mkfifo(Windows("Home.lua").c_str(), 0600), 0);

    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(HomeShown());
    ClosesOnRequest();
}

TEST_F(HostileDeviceTest, AScriptThatNeverReturnsIsStoppedAndTheShellGoesOn)
{
    shelltest::WriteFixtureContent(shell.DevicePath(""), "Start.tvx", u"trace(\"home page loaded\")\nwhile true do end\n");
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.WaitForLog("home page loaded"));
    ASSERT_TRUE(shell.WaitForLog("the script ran for more than", std::chrono::seconds(60))) << shell.Log();
    EXPECT_TRUE(shell.WaitForPixel(shelltest::kPageX, shelltest::kPageY, kRed)) << shell.Log();
    EXPECT_EQ(shell.RunInstance({"--switchtopage", "Trelin://Second.page"}), 0);
    EXPECT_TRUE(shell.WaitForPixel(shelltest::kPageX, shelltest::kPageY, kGreen)) << shell.Log();
    EXPECT_TRUE(shell.WaitForLog("second page loaded"));
    ClosesOnRequest();
}

TEST_F(HostileDeviceTest, TheTraceFileIsNeverWrittenThroughALinkOutOfTheLogFolder)
{
    shelltest::WriteFixtureContent(shell.DevicePath(""));
    const std::string outside = shell.Base() + "/outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/trace.txt") << "keep";
    std::error_code ignored;
    fs::remove_all(shell.DevicePath("QxvLog"), ignored);
    fs::create_directory_symlink(outside, shell.DevicePath("QxvLog"));

    ASSERT_TRUE(shell.Start({"--enabletrace", "--settracefile", "trace.txt"}));
    ASSERT_TRUE(HomeShown());
    // A second start hands over a trace file too.
    EXPECT_EQ(shell.RunInstance({"--settracefile", "other.txt"}), 0);
    EXPECT_EQ(shell.RunInstance({"--switchtopage", "Trelin://Second.page"}), 0);
    EXPECT_TRUE(shell.WaitForLog("second page loaded"));
    std::ifstream kept(outside + "/trace.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    EXPECT_FALSE(fs::exists(outside + "/other.txt"));
    ClosesOnRequest();

    // With the folder its own again, the trace file is written there.
    fs::remove(shell.DevicePath("QxvLog"));
    ASSERT_TRUE(shell.Start({"--enabletrace", "--settracefile", "trace.txt"}));
    ASSERT_TRUE(HomeShown());
    EXPECT_GT(fs::file_size(shell.DevicePath("QxvLog/trace.txt")), 0u);
    ClosesOnRequest();
}

TEST_F(HostileDeviceTest, AConfigurationBeyondTheLimitIsRefusedBeforeItIsRead)
{
    shelltest::WriteFixtureContent(shell.DevicePath(""));
    const std::u16string configuration = ReadUtf16(Windows("trelin.xml"));
    const std::size_t end = configuration.rfind(u"</Application>");
    ASSERT_NE(end, std::u16string::npos);
    // A comment that takes it just past the limit: well formed, and still refused.
    const std::size_t units = Trelin::ConfigurationLoader::kMaxBytes / 2;
    std::u16string large = configuration.substr(0, end) + u"<!--" + std::u16string(units, u' ') + u"-->" +
                           configuration.substr(end);
    testsupport::WriteUtf16File(Windows("trelin.xml"), large);
    ASSERT_TRUE(shell.Start());
    const int status = shell.Wait();
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1);
    EXPECT_NE(shell.Log().find("Application::Launch could not load the configuration file."), std::string::npos)
        << shell.Log();

    // Far below the limit, the same comment is read past as it should be.
    large = configuration.substr(0, end) + u"<!--" + std::u16string(units / 4, u' ') + u"-->" +
            configuration.substr(end);
    testsupport::WriteUtf16File(Windows("trelin.xml"), large);
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(HomeShown());
    ClosesOnRequest();
}

} // namespace
