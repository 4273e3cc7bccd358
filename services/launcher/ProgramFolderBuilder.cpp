/*
 * Builds the list of start menu shortcuts afresh on each read. Collect walks the folders depth
 * first and appends to one shared list; Read then sorts it and numbers the items.
 */
#include "services/launcher/ProgramFolderBuilder.h"

#include "platform/fs/FileAttributes.h"
#include "platform/fs/SpecialFolder.h"
#include "services/launcher/StartMenu.h"

#include <algorithm>

namespace Qxv::Services::Launcher {
namespace {

bool IsIconLink(std::u16string_view name)
{
    return Bstrlib::BString(name).caselessEqual(Bstrlib::BString(u"icon.lnk"));
}

void Collect(const Bstrlib::BString &folder, std::vector<ProgramFolderItem> &items)
{
    std::vector<platform::fs::FolderEntry> entries;
    platform::fs::ListFolder(folder.view(), entries);
    for (const platform::fs::FolderEntry &entry : entries) {
        const Bstrlib::BString path = folder + u"\\" + Bstrlib::BString(entry.name);
        if (entry.attributes & platform::fs::FILE_ATTRIBUTE_DIRECTORY) {
            // Leaving this folder out drops everything below it too.
            if (path != kDebugToolsFolder)
                Collect(path, items);
            continue;
        }
        // Folders were dealt with above, so the hidden check applies to files only and a hidden
        // folder is still searched.
        if ((entry.attributes & platform::fs::FILE_ATTRIBUTE_HIDDEN) || IsIconLink(entry.name))
            continue;
        // The extension goes; a name too short to have one stays whole.
        const Bstrlib::BString name(entry.name.size() < 4 ? std::u16string_view(entry.name)
                                                          : std::u16string_view(entry.name).substr(0, entry.name.size() - 4));
        // The path keeps its extension because Launch opens it: "Editor.lnk" is shown as "Editor".
        items.emplace_back(name, path);
    }
}

} // namespace

bool ProgramFolderBuilder::Read(std::vector<ProgramFolderItem> &items)
{
    items.clear();
    std::u16string startMenu;
    if (platform::fs::GetSpecialFolderPath(platform::fs::CSIDL_STARTMENU, startMenu))
        Collect(Bstrlib::BString(startMenu), items);
    // Stable, so shortcuts of the same name from different folders keep the order in which they
    // were found.
    std::stable_sort(items.begin(), items.end(),
                     [](const ProgramFolderItem &a, const ProgramFolderItem &b) { return a.GetName() < b.GetName(); });
    // Numbering must follow the sort, so that an item's index equals its place in the list. An
    // index holds for this read only.
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].SetIndex(int(i));
    return true;
}

} // namespace Qxv::Services::Launcher
