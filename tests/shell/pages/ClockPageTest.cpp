// The bundled display page shows the time and date in the user's format, runs a
// timer while it is in front, and stops it when a destination takes the screen.
#include "platform/clock/LocalTime.h"
#include "platform/process/Program.h"
#include "platform/process/ProgramTable.h"
#include "platform/text/Utf.h"
#include "shell/Shell.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/ShellScene.h"
#include "tests/support/TraceCollector.h"
#include "tests/support/DisplayRequirement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bstrlib::BString;

class ClockPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TRELIN_SKIP_UNLESS_GRAPHICS(gl.Valid(), gl.Error());
        const char *source = std::getenv("TRELIN_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        // overwrite_existing lets the bundled files replace ones already in the content directory;
        // without it the copy would throw at the first name that exists.
        std::filesystem::copy(std::string(source) + "/content/device/Windows", shell.content.HostPath(""),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        traces.Clear();
        // The expected trace spells day and month in English with a 24-hour time, so the locale is
        // pinned before the shell starts.
        setenv("LC_ALL", "C", 1);
        platform::clock::SystemTime afternoon;
        afternoon.year = 2009;
        afternoon.month = 3;
        afternoon.day = 3;
        afternoon.hour = 13;
        afternoon.minute = 5;
        // No day of the week is set here, yet the page must say Tuesday, which is what 3 March
        // 2009 was.
        platform::clock::SetFakeLocalTime(afternoon);
        platform::process::ClearStartLog();
        // The clock settings are there to open (pages are told only of those).
        platform::process::ProgramTable::Instance().Map(u"ctlpnl.exe", u"/bin/true");

        std::ifstream in(shell.content.HostPath("trelin.tvx"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string text;
        // Starts at 2 to pass over the byte-order mark and joins pairs low byte first: 41 00 gives
        // 0x0041, an A. The uint8_t casts stop a negative char from filling the high bits, and i +
        // 1 < size drops an odd last byte.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        shell.Start(text, u"trelin.tvx");
    }
    void TearDown() override
    {
        // Table, clock and environment belong to the whole process, so later tests would inherit
        // them. GoogleTest also runs this after a skipped or failed SetUp.
        platform::process::ProgramTable::Instance().Unmap(u"ctlpnl.exe");
        platform::clock::SetFakeLocalTime(std::nullopt);
        unsetenv("LC_ALL");
    }

    // Declared first, so the context exists before the shell is built and outlives it.
    testsupport::GlTestContext gl{480, 536};
    testsupport::ShellScene shell;
    testsupport::TraceCollector traces;
};

TEST_F(ClockPageTest, ShowsTheDateAndPausesWhileADestinationIsInFront)
{
    Trelin::Navigation &navigation = shell.Navigation();
    navigation.NavigateHome();
    shell.Settle();
    ASSERT_TRUE(navigation.Navigate(lodrin::URL(BString(u"Trelin://settings"))));
    shell.Settle();
    EXPECT_EQ(traces.Count("clock: Tuesday, March 03, 2009 13:05"), 1);

    Trelin::Services::Shell::NavigateTo(Trelin::Services::ShellLocation::Clock, BString());
    EXPECT_EQ(traces.Count("clock: away to 1"), 1);
    // The log holds the name that was asked for, not the /bin/true it is mapped to.
    const auto starts = platform::process::StartLog();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(platform::text::ToUtf8(starts[0].program), "ctlpnl.exe");

    // Once the page has left, destinations are none of its business.
    ASSERT_TRUE(navigation.NavigateBack());
    shell.Settle();
    Trelin::Services::Shell::NavigateTo(Trelin::Services::ShellLocation::Alarm, BString());
    // Matches the shorter text, so a trace for any destination would count; the one found is the
    // earlier departure to 1.
    EXPECT_EQ(traces.Count("clock: away to"), 1);
    EXPECT_EQ(traces.Count("Lua Error"), 0);
}

} // namespace
