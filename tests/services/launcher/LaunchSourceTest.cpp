// The sources of launch entries: registry slots, the start menu, the repair of
// moved shortcuts, the operator's fallback and the writes back.
#include "services/launcher/CompositeBuilder.h"
#include "services/launcher/OperatorBuilder.h"
#include "services/launcher/ProgramBuilder.h"
#include "services/launcher/ProgramFolderBuilder.h"
#include "tests/services/launcher/LauncherFixture.h"
#include "tests/support/DebugCapture.h"

namespace {

using namespace Qxv::Services::Launcher;
using Bstrlib::BString;

// Kept as strings so that the tests can append a subkey, as in kProgramKey + u"\\3".
const std::u16string kProgramKey = ProgramBuilder::kKey;
const std::u16string kCompositeKey = CompositeBuilder::kKey;
const std::u16string kOperatorKey = OperatorBuilder::kKey;

// Lays out a start menu with a case for each listing rule: shortcuts at the top level, in the
// programs folder and in a subfolder, the debug tools with a nested folder, an icon link in
// capitals, a hidden file and a name without an extension.
class LaunchSourceTest : public launchertest::LauncherFixture {
protected:
    void SetUp() override
    {
        root.Write("Windows/Start Menu/Programs/Calc.lnk", "17#\\Windows\\calc.exe");
        root.Write("Windows/Start Menu/Programs/Zip.lnk", "16#\\Windows\\zip.exe");
        root.Write("Windows/Start Menu/alarm.lnk", "18#\\Windows\\alarm.exe");
        root.Write("Windows/Start Menu/Programs/Games/Solitaire.lnk", "22#\\Windows\\solitare.exe");
        root.Write("Windows/Start Menu/Programs/Qxv Debug Tools/Trace.lnk", "18#\\Windows\\trace.exe");
        root.Write("Windows/Start Menu/Programs/Qxv Debug Tools/Inner/Deep.lnk", "17#\\Windows\\deep.exe");
        root.Write("Windows/Start Menu/Programs/ICON.LNK", "17#\\Windows\\icon.exe");
        root.Write("Windows/Start Menu/Programs/.Secret.lnk", "19#\\Windows\\secret.exe");
        root.Write("Windows/Start Menu/Programs/ab", "12#\\Windows\\ab");
    }
};

// The list gets one item for each subkey, and a subkey's number decides which item it fills. The
// subkey "notes" is no number: it adds to the count, but its item stays in the default state with
// index -1.
TEST_F(LaunchSourceTest, ProgramSlotsFollowTheSubkeyNames)
{
    SetEntry(kProgramKey, u"0", u"\\a.lnk", u"A", u"\\a.png");
    SetEntry(kProgramKey, u"1", u"\\b.lnk", u"B");
    SetEntry(kProgramKey, u"notes", u"\\n.lnk", u"N");
    std::vector<ProgramItem> items;
    ASSERT_TRUE(ProgramBuilder::Read(BString(kProgramKey), items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].GetName(), u"A");
    EXPECT_EQ(items[0].GetIconPath(), u"\\a.png");
    EXPECT_EQ(items[0].GetIndex(), 0);
    EXPECT_EQ(items[1].GetPath(), u"\\b.lnk");
    EXPECT_EQ(items[1].GetIconPath(), u"");
    EXPECT_EQ(items[1].GetIndex(), 1);
    EXPECT_EQ(items[2].GetIndex(), -1);
    EXPECT_EQ(items[2].GetName().length(), 0);
}

TEST_F(LaunchSourceTest, SlotsAboveTheLimitOrTheCountAndOverlongNamesAreSkipped)
{
    SetEntry(kProgramKey, u"0", u"\\a.lnk", u"A");
    // Three subkeys make a list of slots 0 to 2, so slot 9 has no item to fill and is passed over.
    SetEntry(kProgramKey, u"9", u"\\nine.lnk", u"Nine");
    // A name of 300 digits would read as slot 0 if it were cut to the buffer.
    SetEntry(kProgramKey, std::u16string(299, u'0') + u"1", u"\\long.lnk", u"Long");
    std::vector<ProgramItem> items;
    ASSERT_TRUE(ProgramBuilder::Read(BString(kProgramKey), items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].GetName(), u"A");
    EXPECT_EQ(items[1].GetIndex(), -1);
    EXPECT_EQ(items[2].GetIndex(), -1);
}

TEST_F(LaunchSourceTest, AReadKeepsRemainingItemsAndDropsTheRest)
{
    // The registry has no removal of keys: a second source stands for the first
    // one after its subkey 1 went.
    const std::u16string later = kProgramKey + u"Later";
    SetEntry(kProgramKey, u"0", u"\\Windows\\Start Menu\\Programs\\Calc.lnk", u"Calc");
    SetEntry(kProgramKey, u"1", u"\\b.lnk", u"B");
    SetEntry(later, u"0", u"\\Windows\\Start Menu\\Programs\\Calc.lnk", u"Calc again");
    std::vector<ProgramItem> items;
    ASSERT_TRUE(ProgramBuilder::Read(BString(kProgramKey), items));
    ASSERT_EQ(items.size(), 2u);
    // The icon is built before the second read so that its address can show whether the item was
    // kept or made anew.
    tavra::Image *icon = items[0].GetIcon();
    ASSERT_TRUE(icon);
    // Reading into the same list shortens it to the one subkey present and refreshes item 0 in
    // place: the name changes, the icon built earlier stays.
    ASSERT_TRUE(ProgramBuilder::Read(BString(later), items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].GetIcon(), icon);
    EXPECT_EQ(items[0].GetName(), u"Calc again");
}

// The two builders differ when their key is missing. Both answer false, but the program list keeps
// what it held while the composite list is emptied, so a caller cannot rely on one behaviour for
// both.
TEST_F(LaunchSourceTest, AMissingKeyLeavesProgramsAloneAndEmptiesTheComposites)
{
    std::vector<ProgramItem> programs(2);
    EXPECT_FALSE(ProgramBuilder::Read(BString(kProgramKey), programs));
    EXPECT_EQ(programs.size(), 2u);
    std::vector<CompositeItem> composites(2);
    EXPECT_FALSE(CompositeBuilder::Read(BString(kCompositeKey), composites));
    EXPECT_TRUE(composites.empty());
    ProgramItem item;
    // A valid slot, so the write can fail only because the source key is not there.
    item.SetIndex(3);
    EXPECT_FALSE(ProgramBuilder::Write(BString(kProgramKey), item));
}

// A shortcut that is not where its entry says is searched for by file name in the start menu. When
// found, the new path goes into the item and back into the registry; when not, both keep the old
// one.
TEST_F(LaunchSourceTest, CompositeEntriesReadTheirFlagAndRepairMovedShortcuts)
{
    testsupport::DebugCapture debug;
    // Moved from the programs folder into Games.
    SetEntry(kCompositeKey, u"0", u"\\Windows\\Start Menu\\Programs\\Solitaire.lnk", u"Solitaire");
    platform::registry::SetDWORD(platform::registry::HKEY_LOCAL_MACHINE, kCompositeKey + u"\\0", u"IsReadOnly", 1);
    SetEntry(kCompositeKey, u"1", u"\\Windows\\Nowhere\\Lost.lnk", u"Lost");
    // Deep.lnk does exist, but only below the debug tools, so this entry would be repaired if the
    // search ever went in there.
    SetEntry(kCompositeKey, u"2", u"\\Windows\\Start Menu\\Programs\\Games\\Deep.lnk", u"Deep");
    // The shortcut is in its place, so this entry causes no search and no message, even with an
    // empty name.
    SetEntry(kCompositeKey, u"3", u"\\Windows\\Start Menu\\Programs\\Zip.lnk", u"");
    std::vector<CompositeItem> items;
    ASSERT_TRUE(CompositeBuilder::Read(BString(kCompositeKey), items));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].GetReadOnly());
    EXPECT_FALSE(items[1].GetReadOnly());
    const std::u16string moved = u"\\Windows\\Start Menu\\Programs\\Games\\Solitaire.lnk";
    EXPECT_EQ(items[0].GetPath(), moved);
    // The repair is stored, so the next read finds the shortcut at once.
    EXPECT_EQ(GetString(kCompositeKey + u"\\0", u"Path"), moved);
    EXPECT_TRUE(debug.Contains(u"[ProgramLauncher Read] - Link Solitaire does not exist\r\n"));
    EXPECT_TRUE(debug.Contains(u"[ProgramLauncher Read] Search Link Success, Link = " + moved + u"\r\n"));
    EXPECT_TRUE(debug.Contains(u"[ProgramLauncher Read] Write Link = " + moved + u"\r\n"));
    // Not found anywhere: the path stays; the debug tools are never searched.
    EXPECT_EQ(items[1].GetPath(), u"\\Windows\\Nowhere\\Lost.lnk");
    EXPECT_TRUE(debug.Contains(u"Link Lost does not exist"));
    EXPECT_EQ(items[2].GetPath(), u"\\Windows\\Start Menu\\Programs\\Games\\Deep.lnk");
    // Entries 0, 1 and 2 were missing, which gives three messages, but only entry 0 was found and
    // written back.
    EXPECT_EQ(debug.Count(u"Write Link"), 1u);
    EXPECT_EQ(debug.Count(u"does not exist"), 3u);
}

// An operator shortcut that is not found keeps only its file name, which is put under the programs
// folder. Solitaire2.lnk is not there either: the new path is used without a check that it leads
// to a file.
TEST_F(LaunchSourceTest, OperatorShortcutsFallBackToTheProgramsFolder)
{
    SetEntry(kOperatorKey, u"0", u"\\Windows\\Start Menu\\Programs\\Games\\Solitaire2.lnk", u"S");
    SetEntry(kOperatorKey, u"1", u"\\Windows\\Start Menu\\Programs\\Calc.lnk", u"C");
    // A path without any folder is treated the same way, with the whole text as the file name.
    SetEntry(kOperatorKey, u"2", u"Bare.lnk", u"B");
    std::vector<OperatorItem> items;
    ASSERT_TRUE(OperatorBuilder::Read(BString(kOperatorKey), items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].GetPath(), u"\\Windows\\Start Menu\\Programs\\Solitaire2.lnk");
    EXPECT_EQ(items[1].GetPath(), u"\\Windows\\Start Menu\\Programs\\Calc.lnk");
    EXPECT_EQ(items[2].GetPath(), u"\\Windows\\Start Menu\\Programs\\Bare.lnk");
    // The registry keeps what it said.
    EXPECT_EQ(GetString(kOperatorKey + u"\\0", u"Path"), u"\\Windows\\Start Menu\\Programs\\Games\\Solitaire2.lnk");
}

TEST_F(LaunchSourceTest, TheStartMenuListsShortcutsByNameWithoutDebugToolsHiddenFilesOrIconLinks)
{
    // The list starts with five default items to show that a read replaces what was there and does
    // not append to it.
    std::vector<ProgramFolderItem> items(5);
    ASSERT_TRUE(ProgramFolderBuilder::Read(items));
    std::vector<std::u16string> names, paths;
    for (std::size_t i = 0; i < items.size(); ++i) {
        names.emplace_back(items[i].GetName().view());
        paths.emplace_back(items[i].GetPath().view());
        EXPECT_EQ(items[i].GetIndex(), int(i));
    }
    // Upper case before lower case; a name too short for an extension stays whole.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Calc", u"Solitaire", u"Zip", u"ab", u"alarm"}));
    EXPECT_EQ(paths[1], u"\\Windows\\Start Menu\\Programs\\Games\\Solitaire.lnk");
    // Shortcuts directly in the start menu are listed too, not just those below the programs
    // folder.
    EXPECT_EQ(paths[4], u"\\Windows\\Start Menu\\alarm.lnk");
}

TEST_F(LaunchSourceTest, WritesGoToTheSubkeyOfTheIndexAndReadBack)
{
    // This creates the source key, without which a write fails. The subkey for slot 3 need not
    // exist; the write makes it, though slots 1 and 2 are absent.
    SetEntry(kProgramKey, u"0", u"\\a.lnk", u"A");
    ProgramItem item;
    item.SetIndex(3);
    item.SetName(BString(u"Three"));
    item.SetPath(BString(u"\\three.lnk"));
    item.SetIconPath(BString(u"\\three.png"));
    ASSERT_TRUE(ProgramBuilder::Write(BString(kProgramKey), item));
    EXPECT_EQ(GetString(kProgramKey + u"\\3", u"DispName"), u"Three");
    EXPECT_EQ(GetString(kProgramKey + u"\\3", u"Path"), u"\\three.lnk");
    EXPECT_EQ(GetString(kProgramKey + u"\\3", u"IconPath"), u"\\three.png");
    // A new item has no slot to go to.
    ProgramItem fresh;
    // A default item has index -1, which is below the first slot; the next check takes the index
    // just above the last one.
    EXPECT_FALSE(ProgramBuilder::Write(BString(kProgramKey), fresh));
    fresh.SetIndex(ProgramBuilder::kLastSlot + 1);
    EXPECT_FALSE(ProgramBuilder::Write(BString(kProgramKey), fresh));

    CompositeItem composite;
    SetEntry(kCompositeKey, u"0", u"\\x.lnk", u"X");
    composite.SetIndex(17);
    composite.SetName(BString(u"Last"));
    composite.SetReadOnly(true);
    ASSERT_TRUE(CompositeBuilder::Write(BString(kCompositeKey), composite));
    // The write stores no IsReadOnly value, so looking it up has to fail even though the item had
    // the flag set. The flag is something a read takes from the registry and a write does not put
    // back.
    std::uint32_t readOnly = 7;
    EXPECT_NE(platform::registry::GetDWORD(platform::registry::HKEY_LOCAL_MACHINE, kCompositeKey + u"\\17",
                                           u"IsReadOnly", readOnly),
              platform::registry::ERROR_SUCCESS);
}

} // namespace
