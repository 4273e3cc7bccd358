/*
 * Checks how the folder for runtime files is chosen, made and refused. A test either names a
 * folder with SetRuntimeFolder and then asks for it, which brings out the checks of its mode and
 * length, or sets environment variables and asks which folder they lead to. The named folder is
 * state of the whole process, so the fixture clears it after each test, and the folders named here
 * lie in a temporary directory made for that test.
 */
#include "platform/fs/RuntimeFolder.h"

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


namespace {

class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the real name over the X's in place, so it needs a writable string, which
        // is the path only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "trelin-runtime-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base = pattern;
    }
    void TearDown() override
    {
        // Left set, the name would point a later test at the directory removed next.
        platform::fs::SetRuntimeFolder({});
        std::filesystem::remove_all(base);
    }
    std::string base;
};

TEST_F(RuntimeFolderTest, MadePrivateWithPrivateSubfolders)
{
    const unsigned generation = platform::fs::RuntimeFolderGeneration();
    // Set with a trailing slash and before the folder exists; the paths expected below show that
    // the slash is dropped.
    platform::fs::SetRuntimeFolder(base + "/run/");
    EXPECT_NE(platform::fs::RuntimeFolderGeneration(), generation);
    ASSERT_EQ(mkdir((base + "/run").c_str(), 0700), 0);
    EXPECT_EQ(platform::fs::RuntimeFolder(), base + "/run");
    // Asking for a path also makes the folder it lies in: nothing else here creates windows, whose
    // mode is read next.
    EXPECT_EQ(platform::fs::RuntimePath("windows/1.sock"), base + "/run/windows/1.sock");
    struct stat info {};
    ASSERT_EQ(stat((base + "/run/windows").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Here no folder is made beforehand, so RuntimeFolder has to create it, with mode 0700.
    platform::fs::SetRuntimeFolder(base + "/fresh");
    platform::fs::RuntimeFolder();
    ASSERT_EQ(stat((base + "/fresh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(RuntimeFolderTest, AFolderOthersMayEnterIsRefused)
{
    ASSERT_EQ(mkdir((base + "/open").c_str(), 0755), 0);
    platform::fs::SetRuntimeFolder(base + "/open");
    try {
        platform::fs::RuntimeFolder();
        FAIL() << "an open folder was accepted";
    } catch (const std::runtime_error &error) {
        EXPECT_EQ(std::string(error.what()), "RuntimeFolder: " + base + "/open is open to other users");
    }
    ASSERT_EQ(symlink((base + "/open").c_str(), (base + "/link").c_str()), 0);
    platform::fs::SetRuntimeFolder(base + "/link");
    EXPECT_THROW(platform::fs::RuntimeFolder(), std::runtime_error) << "a link is not the folder";
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const char *value) : m_name(name)
    {
        // Copied before the variable changes, since setenv or unsetenv may invalidate the pointer
        // getenv returned.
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
    // Only the pointer is kept, so the name must outlive this object, as a literal does.
    const char *m_name;
    // Without a value when the variable was not set, so the destructor unsets it; a variable set
    // to empty text is restored as empty.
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
    ScopedVariable ownFolder("TRELIN_RUNTIME_DIR", nullptr);
    testsupport::DebugCapture written;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xdg);
        written.Clear();
        // The empty text of the last case sets the variable to empty instead of removing it.
        ScopedVariable session("XDG_RUNTIME_DIR", c.xdg.c_str());
        EXPECT_EQ(platform::fs::ChosenRuntimeFolder(), c.chosen);
        const std::string text = platform::text::ToUtf8(written.Text());
        if (c.warning.empty())
            EXPECT_EQ(text, "");
        else
            EXPECT_NE(text.find(c.warning), std::string::npos) << text;
        // The same value must not warn again, yet the second bad folder must still warn after the
        // first did.
        written.Clear();
        platform::fs::ChosenRuntimeFolder();
        EXPECT_EQ(written.Text(), u"") << "warned once";
    }
}

TEST_F(RuntimeFolderTest, AFolderTooLongForItsSocketsIsRefused)
{
    // The longest socket name must fit after the longest folder accepted.
    const std::size_t longest = platform::fs::kSocketPathLimit - platform::fs::kLongestSocketName;
    EXPECT_GE(std::string("/power/q-4194304-4294967295.sock").size(), platform::fs::kLongestSocketName);

    // Exactly the longest length: were longest 76 and base 30 bytes, 45 letters give 30 + 1 + 45 =
    // 76. A base as long as longest would make the unsigned subtraction wrap.
    platform::fs::SetRuntimeFolder(base + "/" + std::string(longest - base.size() - 1, 'f'));
    EXPECT_NO_THROW(platform::fs::RequireSocketRoom());
    const std::string tooLong = base + "/" + std::string(longest - base.size(), 'f');
    // The folder is one byte too long without its trailing slash, and the message expected below
    // neither shows nor counts that slash.
    platform::fs::SetRuntimeFolder(tooLong + "/");
    try {
        platform::fs::RequireSocketRoom();
        FAIL() << "a folder too long for its sockets was accepted";
    } catch (const std::runtime_error &error) {
        EXPECT_EQ(std::string(error.what()), "RuntimeFolder: " + tooLong + " is too long for the sockets kept in it (" +
                                                 std::to_string(longest + 1) + " bytes; at most " +
                                                 std::to_string(longest) +
                                                 "): set TRELIN_RUNTIME_DIR to a shorter folder");
    }
}

} // namespace
