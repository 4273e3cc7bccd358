/*
 * Finds a link by name in a folder tree: the folder itself is tried first, then its subfolders one
 * after another by recursion, and the first hit ends the whole search.
 */
#include "services/launcher/StartMenu.h"

#include "foundation/DebugPrint.h"
#include "platform/fs/FileAttributes.h"

#include <vector>

namespace Qxv::Services::Launcher {

// Writes found only on success, so a caller's earlier value survives a miss. Pass folder without a
// trailing backslash, since one is added here.
bool SearchLink(const Bstrlib::BString &folder, const Bstrlib::BString &fileName, Bstrlib::BString &found)
{
    const Bstrlib::BString candidate = folder + u"\\" + fileName;
    if (platform::fs::GetFileAttributes(candidate.view()) != platform::fs::INVALID_FILE_ATTRIBUTES) {
        DebugPrint(u"[ProgramLauncher Read] Search Link Success, Link = %s", static_cast<const char16_t *>(candidate));
        found = candidate;
        return true;
    }
    std::vector<platform::fs::FolderEntry> entries;
    platform::fs::ListFolder(folder.view(), entries);
    for (const platform::fs::FolderEntry &entry : entries) {
        if (!(entry.attributes & platform::fs::FILE_ATTRIBUTE_DIRECTORY))
            continue;
        const Bstrlib::BString below = folder + u"\\" + Bstrlib::BString(entry.name);
        // Compares the full path, so the walk must start from an absolute folder: from
        // "\Windows\Start Menu" the path grows through "\Programs" until it equals the constant.
        // The starting folder itself is not checked against it.
        if (below == kDebugToolsFolder)
            continue;
        if (SearchLink(below, fileName, found))
            return true;
    }
    return false;
}

} // namespace Qxv::Services::Launcher
