/*
 * Checks how the runtime folder is chosen, made and refused. The fixture gives each test a
 * temporary folder of its own, and most tests point the process-wide setting at a path below it
 * with SetRuntimeFolder, then read back paths, mode bits or the exact error text. Setting a folder
 * does not judge it: the refusal comes from the later RuntimeFolder or RequireSocketRoom call, so
 * the tests put only that call under the try. The test of the environment varies XDG_RUNTIME_DIR
 * through a scoped guard instead and reads the warnings from captured debug output.
 */
#include "platform/process/RuntimeFolder.h"

#include "platform/text/Utf.h"
#include "tests/support/DebugCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace process = platform::process;

namespace {

class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the six X's in place, so the pattern must be a
        // writable string and `base` takes its value only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "trelin-runtime-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base = pattern;
    }
    void TearDown() override
    {
        // The setting belongs to the process and outlives the fixture, so it is put back before
        // the folder it names is removed.
        process::SetRuntimeFolder({});
        std::filesystem::remove_all(base);
    }
    std::string base;
};

TEST_F(RuntimeFolderTest, MadePrivateWithPrivateSubfolders)
{
    // Only a difference is checked, not a step of one, so the counter may move by any amount when
    // the folder is set.
    const unsigned generation = process::RuntimeFolderGeneration();
    process::SetRuntimeFolder(base + "/run/");
    EXPECT_NE(process::RuntimeFolderGeneration(), generation);
    // Made by hand after the setting, so the next call meets a folder that is already there with
    // mode 0700 and must accept it. The trailing slash given above is gone from the paths it
    // returns.
    ASSERT_EQ(mkdir((base + "/run").c_str(), 0700), 0);
    EXPECT_EQ(process::RuntimeFolder(), base + "/run");
    EXPECT_EQ(process::RuntimePath("windows/1.sock"), base + "/run/windows/1.sock");
    struct stat info {};
    // Nothing here made `windows`: RuntimePath did so while it built the socket's path.
    ASSERT_EQ(stat((base + "/run/windows").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // This folder does not exist yet, so the bare RuntimeFolder call is what makes it, with 0700.
    process::SetRuntimeFolder(base + "/fresh");
    process::RuntimeFolder();
    ASSERT_EQ(stat((base + "/fresh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(RuntimeFolderTest, AFolderOthersMayEnterIsRefused)
{
    ASSERT_EQ(mkdir((base + "/open").c_str(), 0755), 0);
    process::SetRuntimeFolder(base + "/open");
    try {
        process::RuntimeFolder();
        FAIL() << "an open folder was accepted";
    } catch (const std::runtime_error &error) {
        EXPECT_EQ(std::string(error.what()), "RuntimeFolder: " + base + "/open is open to other users");
    }
    ASSERT_EQ(symlink((base + "/open").c_str(), (base + "/link").c_str()), 0);
    process::SetRuntimeFolder(base + "/link");
    EXPECT_THROW(process::RuntimeFolder(), std::runtime_error) << "a link is not the folder";
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
public:
    // A null value unsets the variable for the scope. The old value is copied before the change,
    // since setenv may invalidate what getenv returned; the name is kept as a pointer and must
    // outlive the guard.
    ScopedVariable(const char *name, const char *value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

TEST_F(RuntimeFolderTest, ASessionFolderThatIsGoneFallsBackWithAWarning)
{
    std::filesystem::create_directory(base + "/session");
    std::ofstream(base + "/file") << "x";
    const std::string fallback = "/tmp/trelin-" + std::to_string(getuid());
    struct Case {
        std::string xdg;
        std::string chosen;
        std::string warning; // empty: none
    } cases[] = {
        {base + "/session", base + "/session/trelin", ""},
        {base + "/gone", fallback, "XDG_RUNTIME_DIR names " + base + "/gone (No such file or directory); using " + fallback},
        {base + "/file", fallback, "XDG_RUNTIME_DIR names " + base + "/file (not a folder)"},
        {"", fallback, ""},
    };
    // Unset for the whole test, so that a folder named in the caller's environment cannot decide
    // the choice in place of XDG_RUNTIME_DIR.
    ScopedVariable ownFolder("TRELIN_RUNTIME_DIR", nullptr);
    testsupport::DebugCapture written;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xdg);
        written.Clear();
        ScopedVariable session("XDG_RUNTIME_DIR", c.xdg.c_str());
        EXPECT_EQ(process::ChosenRuntimeFolder(), c.chosen);
        const std::string text = platform::text::ToUtf8(written.Text());
        if (c.warning.empty())
            EXPECT_EQ(text, "");
        else
            EXPECT_NE(text.find(c.warning), std::string::npos) << text;
        // The same value is asked about again and must add no text. The once is not per process:
        // the missing folder and the plain file, one case after the other, each get their own
        // warning.
        written.Clear();
        process::ChosenRuntimeFolder();
        EXPECT_EQ(written.Text(), u"") << "warned once";
    }
}

TEST_F(RuntimeFolderTest, AFolderTooLongForItsSocketsIsRefused)
{
    // The longest socket name must fit after the longest folder accepted.
    const std::size_t longest = process::kSocketPathLimit - process::kLongestSocketName;
    EXPECT_GE(std::string("/power/q-4194304-4294967295.sock").size(), process::kLongestSocketName);

    // The slash takes one byte, so the name fills the rest: with a limit of 75 and a base of 30,
    // 30 + 1 + 44 = 75 is accepted, and the 45 letters below make 76.
    process::SetRuntimeFolder(base + "/" + std::string(longest - base.size() - 1, 'f'));
    EXPECT_NO_THROW(process::RequireSocketRoom());
    const std::string tooLong = base + "/" + std::string(longest - base.size(), 'f');
    // The slash added here appears neither in the message's path nor in its byte count, so the
    // length is measured after it is dropped.
    process::SetRuntimeFolder(tooLong + "/");
    try {
        process::RequireSocketRoom();
        FAIL() << "a folder too long for its sockets was accepted";
    } catch (const std::runtime_error &error) {
        EXPECT_EQ(std::string(error.what()), "RuntimeFolder: " + tooLong + " is too long for the sockets kept in it (" +
                                                 std::to_string(longest + 1) + " bytes; at most " +
                                                 std::to_string(longest) +
                                                 "): set TRELIN_RUNTIME_DIR to a shorter folder");
    }
}

} // namespace
