// The shell library's file information and opening of paths: shortcuts lead to
// their targets, icons come from ICO files beside programs and in folders, and
// opening starts programs through the program table or records what it opened.
#include "platform/fs/CePath.h"
#include "platform/process/Program.h"
#include "platform/process/ProgramTable.h"
#include "platform/shell/DefaultIcons.h"
#include "platform/shell/FileInfo.h"
#include "platform/shell/ShellExecute.h"
#include "platform/shell/Shortcut.h"
#include "tests/support/IcoWriter.h"
#include "tests/support/ScratchDeviceRoot.h"

#include <gtest/gtest.h>

namespace {

namespace shell = platform::shell;
using testsupport::MakeIco;
using testsupport::ScratchDeviceRoot;
using testsupport::SolidIcoImage;

// The form is a number, a # and the target, in quotes if it contains spaces, with the arguments
// after it. The number has to be there but need not match the length: the text after 9# is 15
// characters long and still parses.
TEST(ShortcutTest, ParsesTheTextForm)
{
    // The target and arguments are compared only for rows that should parse. A line end after the
    // text is accepted, as in the second row, but one inside it is not, as in the last.
    struct Case {
        const char *text;
        bool ok;
        const char16_t *target;
        const char16_t *arguments;
    } cases[] = {
        {"17#\\Windows\\calc.exe", true, u"\\Windows\\calc.exe", u""},
        {"30#\"\\Program Files\\Notes\\n.exe\" -a b\r\n", true, u"\\Program Files\\Notes\\n.exe", u"-a b"},
        {"9#\\x.exe   --page", true, u"\\x.exe", u"--page"},
        {"#\\x.exe", false, u"", u""},
        {"12\\x.exe", false, u"", u""},
        {"5#", false, u"", u""},
        {"5#\"\\unterminated", false, u"", u""},
        {"5#a\nb", false, u"", u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        shell::Shortcut shortcut;
        ASSERT_EQ(shell::ParseShortcut(c.text, shortcut), c.ok);
        if (c.ok) {
            EXPECT_EQ(shortcut.target, c.target);
            EXPECT_EQ(shortcut.arguments, c.arguments);
        }
    }
    shell::Shortcut untouched;
    EXPECT_FALSE(shell::ParseShortcut(std::string(shell::kMaxShortcutBytes + 1, '1'), untouched));
    // The extension is matched without regard to case, and the name lnk alone, without a dot, is
    // not a shortcut.
    EXPECT_TRUE(shell::IsShortcutPath(u"\\a\\B.LNK"));
    EXPECT_FALSE(shell::IsShortcutPath(u"lnk"));
}

// The device root is a plain member, so each test gets a new one, and files that a test adds do
// not reach the next.
class FileInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two sizes have different colours, red for 16 and green for 32, so the colour found
        // later tells which image was picked.
        root.WriteBytes("Windows/calc.ico", MakeIco({SolidIcoImage(16, 0xFF0000), SolidIcoImage(32, 0x00FF00)}));
        root.Write("Windows/calc.exe", "");
        // One program has no icon file and the next has one that cannot be read; both have to end
        // up with the default program icon.
        root.Write("Windows/bare.exe", "");
        root.Write("Windows/broken.exe", "");
        root.Write("Windows/broken.ico", "not an icon");
        root.WriteBytes("Windows/Games/icon.ico", MakeIco({SolidIcoImage(32, 0x0000FF)}));
        root.MakeFolder("Windows/Empty");
        root.Write("Windows/Start Menu/Calc.lnk", "17#\\Windows\\calc.exe");
        root.Write("Windows/Start Menu/Games.lnk", "14#\\Windows\\Games");
        // This shortcut parses but its target does not exist, while the next one does not parse at
        // all.
        root.Write("Windows/Start Menu/Gone.lnk", "16#\\Windows\\gone.exe");
        root.Write("Windows/Start Menu/Junk.lnk", "junk");
    }

    // The middle of a 32 pixel icon. The icon must be present, so callers check that first.
    static std::uint32_t Centre(const shell::FileInfo &info) { return info.icon->Colour(16, 16); }

    ScratchDeviceRoot root;
};

TEST_F(FileInfoTest, IconsComeFromTheTargetsOwnFileElseTheDefaults)
{
    // The default colours are read from the icons themselves, so the test holds when those are
    // redrawn. The last check, that the two differ, is what lets the table tell a program's
    // default from a folder's.
    const std::uint32_t program = shell::DefaultProgramIcon()->Colour(16, 16);
    const std::uint32_t folder = shell::DefaultFolderIcon()->Colour(16, 16);
    // Paths are found whatever their case, and a shortcut takes the icon of its target, folder or
    // program. A shortcut that leads nowhere still succeeds, with the default program icon.
    struct Case {
        const char16_t *path;
        std::uint32_t centre;
    } cases[] = {
        {u"\\Windows\\calc.exe", 0x00FF00},
        {u"\\windows\\start menu\\calc.lnk", 0x00FF00},
        {u"\\Windows\\bare.exe", program},
        {u"\\Windows\\broken.exe", program},
        {u"\\Windows\\Games", 0x0000FF},
        {u"\\Windows\\Start Menu\\Games.lnk", 0x0000FF},
        {u"\\Windows\\Empty", folder},
        {u"\\Windows\\Start Menu\\Gone.lnk", program},
        {u"\\Windows\\Start Menu\\Junk.lnk", program},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        shell::FileInfo info;
        ASSERT_TRUE(shell::GetFileInfo(c.path, shell::SHGFI_ICON, info));
        ASSERT_TRUE(info.icon);
        EXPECT_EQ(info.icon->Width(), 32);
        EXPECT_EQ(Centre(info), c.centre);
    }
    EXPECT_NE(program, folder);
}

TEST_F(FileInfoTest, NothingAtThePathOrNoIconFlagGivesNoIcon)
{
    shell::FileInfo info;
    // Here the shortcut file itself is missing, which fails, unlike Gone.lnk, where only the
    // target is.
    EXPECT_FALSE(shell::GetFileInfo(u"\\Windows\\missing.lnk", shell::SHGFI_ICON, info));
    EXPECT_FALSE(shell::GetFileInfo(u"", shell::SHGFI_ICON, info));
    ASSERT_TRUE(shell::GetFileInfo(u"\\Windows\\calc.exe", 0, info));
    EXPECT_FALSE(info.icon);
}

TEST_F(FileInfoTest, OpeningStartsProgramsAndRecordsFoldersAndDocuments)
{
    // Lets the empty calc.exe stand for a real host program that ends at once, so opening it
    // starts a true process.
    platform::process::ProgramTable::Instance().Map(u"\\Windows\\calc.exe", u"/bin/true");
    // Both logs outlive a single test, and the counts below are exact, so they have to start
    // empty.
    platform::process::ClearStartLog();
    shell::ClearExecuteLog();
    root.Write("Windows/notes.txt", "text");
    // The opened path is the one reached after following a shortcut, even when opening it fails:
    // Gone.lnk is logged as gone.exe. Missing.lnk cannot be followed and is logged under its own
    // path.
    struct Case {
        const char16_t *path;
        bool ok;
        bool started;
        const char16_t *opened;
        int error;
    } cases[] = {
        {u"\\Windows\\Start Menu\\Calc.lnk", true, true, u"\\Windows\\calc.exe", 0},
        {u"\\Windows\\Start Menu\\Games.lnk", true, false, u"\\Windows\\Games", 0},
        {u"\\Windows\\notes.txt", true, false, u"\\Windows\\notes.txt", 0},
        {u"\\Windows\\Start Menu\\Gone.lnk", false, false, u"\\Windows\\gone.exe", 2},
        {u"\\Windows\\Start Menu\\Missing.lnk", false, false, u"\\Windows\\Start Menu\\Missing.lnk", 2},
        {u"", false, false, u"", 2},
    };
    for (const Case &c : cases) {
        // Starts at a value no row expects, so the 0 of a success must have been written by the
        // call.
        int error = -1;
        EXPECT_EQ(shell::ShellExecute(c.path, u"Open", u"", shell::SW_SHOWNORMAL, &error), c.ok);
        EXPECT_EQ(error, c.error);
    }
    const auto log = shell::ExecuteLog();
    // Failed openings are logged too, so there is one entry for each row, in the same order.
    ASSERT_EQ(log.size(), std::size(cases));
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].opened, cases[i].opened);
        EXPECT_EQ(log[i].started, cases[i].started);
    }
    const auto starts = platform::process::StartLog();
    // Only Calc.lnk leads to a program that exists; folders, documents and failures start nothing.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, u"\\Windows\\calc.exe");
    EXPECT_EQ(starts[0].executable, "/bin/true");
    // Waits for the child so that it does not outlive the test, and then takes the mapping out of
    // the shared table.
    platform::process::WaitForProgram(starts[0].pid, platform::process::kWaitForever, nullptr);
    platform::process::ProgramTable::Instance().Unmap(u"\\Windows\\calc.exe");
}

} // namespace
