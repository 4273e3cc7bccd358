// Where a command line may send the trace: files inside the log folder only, the
// socket to this machine only.
#include "shell/TraceTargets.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

using Bstrlib::BString;
using Trelin::TraceTargets;

namespace {

// Checks what TraceTargets accepts as a destination for the trace. File names are tried first as
// pure text and then by really opening them under a temporary device root; socket targets are only
// parsed. A refused name or address raises a runtime_error whose exact text is compared, while a
// log folder that is really a link yields a file that is not open.
TEST(TraceTargetsTest, TraceFilesStayInsideTheLogFolder)
{
    struct Case {
        const char16_t *given;
        const char16_t *expected; // null: refused
    };
    // A relative name is placed under \QxvLog, and slashes become backslashes. Dots are resolved
    // before the folder is compared: \qxvlog\.\a\..\trace.txt loses the dot and the a\.. pair and
    // ends as \qxvlog\trace.txt. The comparison ignores case but keeps the given spelling, and it
    // takes whole names, so \QxvLogs does not match. The folder alone is refused too, as it names
    // no file.
    const Case cases[] = {
        {u"trace.txt", u"\\QxvLog\\trace.txt"},
        {u"sub\\run.log", u"\\QxvLog\\sub\\run.log"},
        {u"\\QxvLog\\trace.txt", u"\\QxvLog\\trace.txt"},
        {u"\\qxvlog\\.\\a\\..\\trace.txt", u"\\qxvlog\\trace.txt"},
        {u"/QxvLog/x.txt", u"\\QxvLog\\x.txt"},
        {u"\\Windows\\trelin.xml", nullptr},
        {u"\\QxvLog\\..\\Windows\\trelin.xml", nullptr},
        {u"..\\Windows\\registry.db", nullptr},
        {u"..\\..\\..\\etc\\passwd", nullptr},
        {u"\\QxvLog", nullptr},
        {u"\\QxvLogs\\trace.txt", nullptr},
        {u"", nullptr},
    };
    for (const Case &c : cases) {
        const std::u16string given(c.given);
        SCOPED_TRACE(std::string(given.begin(), given.end()));
        if (c.expected) {
            EXPECT_EQ(TraceTargets::TraceFilePath(BString(c.given)), BString(c.expected));
        } else {
            // Caught by hand so that the wording can be compared as well as the type.
            try {
                TraceTargets::TraceFilePath(BString(c.given));
                // Reached only when nothing was thrown, which for a refused name is the failure.
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error &error) {
                EXPECT_STREQ(error.what(), "Application::SetTraceFile the trace file must lie inside \\QxvLog");
            }
        }
    }
}

TEST(TraceTargetsTest, TheTraceFileIsMadeInTheLogFolderAndNowhereElse)
{
    namespace fs = std::filesystem;
    testsupport::TempDeviceRoot device{testsupport::TempDeviceRoot::Use::Device};
    platform::fs::File file = TraceTargets::OpenTraceFile(BString(u"trace.txt"));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Write("x", 1), 1);
    EXPECT_EQ(fs::file_size(device.Path() + "/QxvLog/trace.txt"), 1u);
    // The file is closed before its folder is removed below.
    file.Close();

    // The log folder turned into a link to somewhere else: nothing is made there.
    const std::string elsewhere = device.Beside("elsewhere");
    fs::create_directories(elsewhere);
    // The real folder has to go first, since a link cannot be made under a name that is taken.
    fs::remove_all(device.Path() + "/QxvLog");
    fs::create_directory_symlink(elsewhere, device.Path() + "/QxvLog");
    // As text both names lie inside the log folder, so they get past the name check. It is the
    // opening that notices the link, and it reports this by a closed file, not by an exception.
    EXPECT_FALSE(TraceTargets::OpenTraceFile(BString(u"trace.txt")).IsOpen());
    EXPECT_FALSE(TraceTargets::OpenTraceFile(BString(u"\\QxvLog\\other.txt")).IsOpen());
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // A name that leaves the folder as text still throws, whatever the folder has become.
    EXPECT_THROW(TraceTargets::OpenTraceFile(BString(u"..\\x.txt")), std::runtime_error);
}

TEST(TraceTargetsTest, TheTraceSocketConnectsToLoopbackOnly)
{
    struct Case {
        const char16_t *given;
        const char16_t *address; // null: refused
        unsigned port;
        const char *error;
    };
    const char *notLoopback = "Application::SetTraceSocket only a loopback address is accepted";
    const char *badPort = "Application::SetTraceSocket the port must be a number from 1 to 65535";
    const Case cases[] = {
        {u"127.0.0.1:9000", u"127.0.0.1", 9000, nullptr},
        {u"127.1.2.3:1", u"127.1.2.3", 1, nullptr},
        {u"localhost:65535", u"localhost", 65535, nullptr},
        {u"10.0.0.1:9000", nullptr, 0, notLoopback},
        {u"example.org:9000", nullptr, 0, notLoopback},
        {u"127.0.0.1.evil.org:9000", nullptr, 0, notLoopback},
        {u"127.0.0.256:9000", nullptr, 0, notLoopback},
        {u"1270.0.0.1:9000", nullptr, 0, notLoopback},
        {u":9000", nullptr, 0, notLoopback},
        {u"127.0.0.1", nullptr, 0, badPort},
        {u"127.0.0.1:", nullptr, 0, badPort},
        {u"127.0.0.1:http", nullptr, 0, badPort},
        {u"127.0.0.1:70000", nullptr, 0, badPort},
        {u"127.0.0.1:0", nullptr, 0, badPort},
    };
    for (const Case &c : cases) {
        const std::u16string given(c.given);
        SCOPED_TRACE(std::string(given.begin(), given.end()));
        // Fresh for each case, so a result left from the row before cannot pass for this one.
        BString address;
        unsigned port = 0;
        if (c.address) {
            TraceTargets::ParseTraceSocket(BString(c.given), address, port);
            // The host comes back as it was written: localhost stays a name and is not turned into
            // a number.
            EXPECT_EQ(address, BString(c.address));
            EXPECT_EQ(port, c.port);
        } else {
            try {
                TraceTargets::ParseTraceSocket(BString(c.given), address, port);
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error &error) {
                EXPECT_STREQ(error.what(), c.error);
            }
        }
    }
}

} // namespace
