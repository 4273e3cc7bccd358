/*
 * Reads and writes launcher entries through the shared slot helpers. While reading, each entry
 * whose file is gone goes through RepairLink, which searches the start menu and updates both the
 * item and its registry entry.
 */
#include "services/launcher/CompositeBuilder.h"

#include "foundation/DebugPrint.h"
#include "platform/fs/FileAttributes.h"
#include "platform/fs/SpecialFolder.h"
#include "services/launcher/SlotReader.h"
#include "services/launcher/StartMenu.h"

namespace Qxv::Services::Launcher {
namespace {

// Acts only on an entry with a name and a path whose file has no readable attributes. If the
// search finds nothing, item and registry stay as they were.
void RepairLink(CompositeItem &item, RegistryKey &entry)
{
    const Bstrlib::BString &path = item.GetPath();
    if (item.GetName().length() == 0 || path.length() == 0 ||
        platform::fs::GetFileAttributes(path.view()) != platform::fs::INVALID_FILE_ATTRIBUTES)
        return;
    DebugPrint(u"[ProgramLauncher Read] - Link %s does not exist", static_cast<const char16_t *>(item.GetName()));
    const int separator = path.reversefind(u'\\', path.length() - 1);
    // "\Old\Game.lnk" is searched for as "Game.lnk"; a path without a backslash is used whole.
    const Bstrlib::BString fileName = separator >= 0 ? path.substr(separator + 1) : path;
    std::u16string startMenu;
    if (!platform::fs::GetSpecialFolderPath(platform::fs::CSIDL_STARTMENU, startMenu))
        return;
    Bstrlib::BString found;
    if (!SearchLink(Bstrlib::BString(startMenu), fileName, found))
        return;
    item.SetPath(found);
    // Stored as well, so that the next read finds the file without a search.
    entry.SetString(u"Path", found);
    DebugPrint(u"[ProgramLauncher Read] Write Link = %s", static_cast<const char16_t *>(found));
}

} // namespace

bool CompositeBuilder::Read(const Bstrlib::BString &source, std::vector<CompositeItem> &items)
{
    items.clear();
    return ReadSlots(source, items, kLastSlot, [](CompositeItem &item, RegistryKey &entry) {
        item.SetPath(RegistrySource::ReadString(entry, u"Path"));
        item.SetName(RegistrySource::ReadString(entry, u"DispName"));
        item.SetIconPath(RegistrySource::ReadString(entry, u"IconPath"));
        item.SetReadOnly(RegistrySource::ReadBool(entry, u"IsReadOnly"));
        // Must come last, because it tests the path and name set above.
        RepairLink(item, entry);
    });
}

bool CompositeBuilder::Write(const Bstrlib::BString &target, const CompositeItem &item)
{
    return WriteEntry(target, item.GetIndex(), kLastSlot, item.GetPath(), item.GetName(), item.GetIconPath());
}

} // namespace Qxv::Services::Launcher
