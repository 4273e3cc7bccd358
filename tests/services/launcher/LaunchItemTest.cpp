// Launch items: the six kinds, copies without icons, the icon rules, and what a
// launch does (a program started, a failure answered, the shell's test command line).
#include "services/launcher/CompositeItem.h"
#include "services/launcher/OperatorItem.h"
#include "services/launcher/PhoneItem.h"
#include "services/launcher/ProgramFolderItem.h"
#include "services/launcher/ProgramItem.h"
#include "services/launcher/TrelinItem.h"
#include "tests/services/launcher/LauncherFixture.h"

#include "platform/process/Program.h"
#include "platform/process/ProgramTable.h"
#include "platform/shell/ShellExecute.h"
#include "tavra/include/Component.h"
#include "tavra/include/Group.h"
#include "tests/support/DebugCapture.h"

#include <FreeImage.h>

namespace {

using namespace Qxv::Services::Launcher;
using Bstrlib::BString;

// Sets up one program with an icon, a shortcut that leads to it and a shortcut whose target is
// missing, which between them give the tests a launch that works and one that fails.
class LaunchItemTest : public launchertest::LauncherFixture {
protected:
    void SetUp() override
    {
        WriteIco("Windows/calc.ico", 0x00C000, 4);
        root.Write("Windows/calc.exe", "");
        root.Write("Windows/Start Menu/Programs/Calc.lnk", "17#\\Windows\\calc.exe");
        root.Write("Windows/Start Menu/Programs/Gone.lnk", "16#\\Windows\\gone.exe");
        WriteDocument(kDocument);
        // The program file itself is empty; the mapping gives it a host program that exits at once
        // with success. A file without a mapping, such as notes.exe further down, exists but
        // cannot run.
        platform::process::ProgramTable::Instance().Map(u"\\Windows\\calc.exe", u"/bin/true");
        platform::process::ClearStartLog();
    }
    // The program table is one instance for the process, so a mapping left in place would reach
    // the tests that follow.
    void TearDown() override { platform::process::ProgramTable::Instance().Unmap(u"\\Windows\\calc.exe"); }

    // Reads one pixel as 0xAARRGGBB, with y counted from the top. The image is saved as PNG and
    // decoded again with FreeImage, so the check sees what the image really holds, alpha included.
    static std::uint32_t PixelAt(tavra::Image *image, int x, int y)
    {
        unsigned char *data = nullptr;
        unsigned long size = 0;
        // The value for a failed save has alpha 0xDE and so matches neither the transparent nor
        // the opaque pixel the tests expect.
        if (!image->SaveMemory(&data, &size, tavra::ImageFormat::PNG))
            return 0xDEADBEEF;
        FIMEMORY *memory = FreeImage_OpenMemory(data, DWORD(size));
        FIBITMAP *bitmap = FreeImage_LoadFromMemory(FIF_PNG, memory);
        RGBQUAD quad{};
        // FreeImage counts rows from the bottom: in an image 32 high, y = 1 from the top is row 32
        // - 1 - 1 = 30.
        FreeImage_GetPixelColor(bitmap, unsigned(x), unsigned(FreeImage_GetHeight(bitmap) - 1 - y), &quad);
        // Only a 32-bit bitmap carries alpha; any other depth counts as opaque.
        const std::uint32_t alpha = FreeImage_GetBPP(bitmap) == 32 ? quad.rgbReserved : 0xFF;
        FreeImage_Unload(bitmap);
        FreeImage_CloseMemory(memory);
        // FreeImage reads a caller's buffer in place, so the buffer is freed only after the memory
        // stream over it is closed.
        std::free(data);
        return (alpha << 24) | (quad.rgbRed << 16) | (quad.rgbGreen << 8) | quad.rgbBlue;
    }
};

TEST_F(LaunchItemTest, DefaultItemsAreEmptyAndCopiesCarryEverythingButTheIcon)
{
    ProgramItem program;
    EXPECT_EQ(program.GetIndex(), -1);
    EXPECT_EQ(program.GetName().length(), 0);
    CompositeItem composite;
    EXPECT_FALSE(composite.GetReadOnly());

    composite.SetName(BString(u"Calc"));
    composite.SetIndex(4);
    composite.SetPath(BString(u"\\Windows\\Start Menu\\Programs\\Calc.lnk"));
    composite.SetIconPath(BString(u""));
    composite.SetReadOnly(true);
    // Asking for the icon builds it. Without this the copy below would have no icon simply because
    // the source had none.
    ASSERT_TRUE(composite.GetIcon());

    const CompositeItem copy(composite);
    EXPECT_FALSE(copy.HasIcon());
    EXPECT_EQ(copy.GetName(), composite.GetName());
    EXPECT_EQ(copy.GetIndex(), 4);
    EXPECT_EQ(copy.GetPath(), composite.GetPath());
    EXPECT_TRUE(copy.GetReadOnly());

    CompositeItem target;
    // An attempt without a path is not remembered as final: once the path is set, the next GetIcon
    // builds the icon.
    ASSERT_TRUE(target.GetIcon() == nullptr);
    target.SetPath(BString(u"\\Windows\\calc.exe"));
    tavra::Image *own = target.GetIcon();
    ASSERT_TRUE(own);
    target = composite;
    EXPECT_EQ(target.GetIcon(), own); // assignment keeps the target's icon
    EXPECT_EQ(target.GetPath(), composite.GetPath());

    const ProgramFolderItem folder(BString(u"Calc"), BString(u"\\x.lnk"));
    EXPECT_EQ(folder.GetName(), u"Calc");
    EXPECT_EQ(folder.GetPath(), u"\\x.lnk");
}

// LoadIcon's answer and the presence of an icon are separate things. It can answer true and leave
// no icon, so callers that need the image have to look at HasIcon or GetIcon.
TEST_F(LaunchItemTest, IconRulesOfTheFileKinds)
{
    ProgramItem nothing;
    EXPECT_FALSE(nothing.LoadIcon());
    EXPECT_FALSE(nothing.GetIcon());
    EXPECT_FALSE(nothing.LoadIcon());

    OperatorItem shortcut;
    shortcut.SetPath(BString(u"\\Windows\\Start Menu\\Programs\\Calc.lnk"));
    ASSERT_TRUE(shortcut.LoadIcon());
    tavra::Image *icon = shortcut.GetIcon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->GetWidth(), 32);
    EXPECT_EQ(icon->GetHeight(), 32);
    // The icon's frame is transparent, its inside opaque in the icon's colour.
    EXPECT_EQ(PixelAt(icon, 1, 1) >> 24, 0u);
    EXPECT_EQ(PixelAt(icon, 16, 16), 0xFF00C000u);
    EXPECT_EQ(shortcut.GetIcon(), icon); // built once

    shortcut.ClearIcon();
    EXPECT_FALSE(shortcut.HasIcon());
    EXPECT_NE(shortcut.GetIcon(), nullptr);

    ProgramItem missingPath;
    missingPath.SetPath(BString(u"\\Windows\\nothing.lnk"));
    // A path that is set but leads to no file still answers true, while an item with no path at
    // all answers false.
    EXPECT_TRUE(missingPath.LoadIcon());
    EXPECT_FALSE(missingPath.HasIcon());

    ProgramItem badImage;
    badImage.SetPath(BString(u"\\Windows\\calc.exe"));
    // An icon path of its own wins over the program's icon: calc.exe has a usable one, yet the
    // item does not fall back to it when the named picture is missing or, as below, cannot be
    // decoded.
    badImage.SetIconPath(BString(u"\\Windows\\nothing.png"));
    EXPECT_FALSE(badImage.LoadIcon());
    EXPECT_FALSE(badImage.GetIcon());
    root.WriteBytes("Windows/nothing.png", std::string(1, 'x'));
    EXPECT_FALSE(badImage.GetIcon());

    ProgramFolderItem folder;
    EXPECT_FALSE(folder.LoadIcon());
    folder.SetPath(BString(u"\\Windows\\gone.lnk"));
    EXPECT_TRUE(folder.LoadIcon());
    EXPECT_FALSE(folder.HasIcon());
    folder.SetPath(BString(u"\\Windows\\Start Menu\\Programs\\Calc.lnk"));
    EXPECT_TRUE(folder.GetIcon());

    TrelinItem page;
    PhoneItem phone;
    EXPECT_FALSE(page.GetIcon());
    EXPECT_FALSE(phone.GetIcon());
    EXPECT_FALSE(page.LoadIcon());
    EXPECT_FALSE(phone.LoadIcon());
}

TEST_F(LaunchItemTest, LaunchAnswersWhetherTheProgramStarted)
{
    platform::shell::ClearExecuteLog();
    ProgramItem calc;
    calc.SetPath(BString(u"\\Windows\\Start Menu\\Programs\\Calc.lnk"));
    EXPECT_TRUE(calc.Launch());
    const auto starts = platform::process::StartLog();
    ASSERT_EQ(starts.size(), 1u);
    // The log names the shortcut's target, not the shortcut that was launched.
    EXPECT_EQ(starts[0].program, u"\\Windows\\calc.exe");
    platform::process::WaitForProgram(starts[0].pid, platform::process::kWaitForever, nullptr);

    ProgramFolderItem gone(BString(u"Gone"), BString(u"\\Windows\\Start Menu\\Programs\\Gone.lnk"));
    EXPECT_FALSE(gone.Launch());
    // Nothing to open is no success either.
    CompositeItem empty;
    EXPECT_FALSE(empty.Launch());
    // Still the one start from above: neither failed launch left an entry in the log.
    EXPECT_EQ(platform::process::StartLog().size(), 1u);
    // A phone item answers true even when it is empty, unlike the file kinds.
    EXPECT_TRUE(PhoneItem().Launch());
}

TEST_F(LaunchItemTest, AFailedLaunchSaysWhy)
{
    root.Write("Windows/notes.exe", "");
    // One case for each way to fail: the shortcut exists but its target does not, the shortcut
    // itself is absent, and the file exists but has no program mapped to it. The first message
    // names the target, the others the item's own path.
    const struct {
        const char16_t *path;
        std::u16string why;
    } cases[] = {
        {u"\\Windows\\Start Menu\\Programs\\Gone.lnk", u"its program \"\\Windows\\gone.exe\" is not on this phone"},
        {u"\\Windows\\Start Menu\\Programs\\Lost.lnk",
         u"\"\\Windows\\Start Menu\\Programs\\Lost.lnk\" is not on this phone"},
        {u"\\Windows\\notes.exe", u"\"\\Windows\\notes.exe\" cannot run on this phone"},
    };
    for (const auto &c : cases) {
        CompositeItem item;
        item.SetPath(BString(c.path));
        EXPECT_FALSE(item.Launch());
        EXPECT_EQ(std::u16string(item.GetLaunchFailure().view()), c.why);
    }
    // A start that works leaves nothing to say, also after a failure.
    ProgramItem calc;
    // The same item is launched twice on purpose, so that the second launch has an old failure
    // text to clear.
    calc.SetPath(BString(u"\\Windows\\notes.exe"));
    EXPECT_FALSE(calc.Launch());
    EXPECT_NE(calc.GetLaunchFailure().length(), 0);
    calc.SetPath(BString(u"\\Windows\\Start Menu\\Programs\\Calc.lnk"));
    EXPECT_TRUE(calc.Launch());
    EXPECT_EQ(calc.GetLaunchFailure().length(), 0);
    for (const auto &start : platform::process::StartLog())
        platform::process::WaitForProgram(start.pid, platform::process::kWaitForever, nullptr);
}

TEST_F(LaunchItemTest, APageLaunchWritesTheShellsTestCommandLine)
{
    TrelinItem page;
    page.SetPage(BString(u"home.page"), BString(u"HomePreview"), BString(u"lib"));
    ASSERT_TRUE(page.Launch());
    namespace reg = platform::registry;
    reg::Key key = reg::Key::Null;
    ASSERT_EQ(reg::OpenKey(reg::HKEY_CURRENT_USER, u"Software\\Qxv", reg::KEY_READ, key), reg::ERROR_SUCCESS);
    std::uint32_t type = 0, size = 0;
    char16_t data[300] = {};
    // The size goes in as the buffer's capacity in bytes, 600 here, and comes back as the bytes
    // stored.
    size = sizeof data;
    // Value names ignore case: the shell watches "TrelinTestCommandLine".
    ASSERT_EQ(reg::QueryValue(key, u"TrelinTestCommandLine", &type, reinterpret_cast<std::uint8_t *>(data), &size),
              reg::ERROR_SUCCESS);
    reg::CloseKey(key);
    EXPECT_EQ(type, reg::REG_SZ);
    // The stored value has no terminator; the string ends properly because the buffer was filled
    // with zeros beforehand.
    EXPECT_EQ(std::u16string(data), u"--switchtopage Trelin://home.page");
    // 24 units of prefix and 9 of name, without a terminator.
    EXPECT_EQ(size, 2u * (24 + 9));
}

TEST_F(LaunchItemTest, APageLaunchRefusesNamesTheDocumentDoesNotOffer)
{
    testsupport::DebugCapture debug;
    // One above the limit. The expected message below speaks of 236 characters, so 235 is the
    // longest name accepted.
    const std::u16string tooLong(TrelinItem::kMaxPageNameLength + 1, u'a');
    // A name must match a page of the document whole and in the same case. The first entry begins
    // with a real page name, and accepting it would put an extra switch on the shell's command
    // line.
    const char16_t *names[] = {u"hidden.page --close", u"nowhere.page", u"", tooLong.c_str(), u"HOME.PAGE"};
    for (const char16_t *name : names) {
        TrelinItem page;
        page.SetPage(BString(name), BString(u"c"), BString(u"l"));
        EXPECT_FALSE(page.Launch());
    }
    EXPECT_TRUE(debug.Contains(u"[TrelinItem::Launch] page name of 236 characters refused"));
    char16_t buffer[64] = {};
    // Reading the value has to fail, which shows that none of the refused launches wrote a command
    // line before giving up.
    EXPECT_NE(platform::registry::GetString(platform::registry::HKEY_CURRENT_USER, u"Software\\Qxv",
                                            u"TrelinTestCommandline", buffer, 64),
              platform::registry::ERROR_SUCCESS);
    // Pages of the second group are pages of the document too.
    TrelinItem hidden;
    hidden.SetPage(BString(u"hidden.page"), BString(u"c"), BString(u"l"));
    EXPECT_TRUE(hidden.Launch());
}

TEST_F(LaunchItemTest, AttachNeedsANode)
{
    TrelinItem page;
    page.SetPage(BString(u"home.page"), BString(u"HomePreview"), BString(u"nolibrary"));
    EXPECT_FALSE(page.Attach(nullptr));
    tavra::Group group;
    // Attach's answer is not looked at here; the test goes by the child that appears in the group.
    page.Attach(&group);
    ASSERT_EQ(group.GetChildren().size(), 1u);
    auto *component = dynamic_cast<tavra::Component *>(group.GetChildren()[0]);
    ASSERT_TRUE(component);
    EXPECT_TRUE(component->GetSmartComponent());
    EXPECT_TRUE(component->GetIndependentNamespace());
}

} // namespace
